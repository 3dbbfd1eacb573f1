/** A symbol id of the Ionicons sprite, such as `calendar-outline`. */
export type IconName = string;
