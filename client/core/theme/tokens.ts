// The named colour tokens every screen draws with, and the values of the
// `default` variant. Colours are #rrggbb or #rrggbbaa.

export const TOKEN_NAMES = [
  'background',
  'surface',
  'surfaceContainer',
  'surfaceContainerOpaque',
  'surfaceVariant',
  'text',
  'textSecondary',
  'textMuted',
  'primary',
  'primaryForeground',
  'secondary',
  'secondaryForeground',
  'border',
  'borderLight',
  'skeleton',
  'card',
  'cardForeground',
  'success',
  'successForeground',
  'error',
  'errorForeground',
  'warning',
  'warningForeground',
  'info',
  'infoForeground',
  'tint',
  'tabIconDefault',
  'tabIconSelected',
  'sidebarBackground',
  'sidebarActiveBackground',
  'sidebarHoverBackground',
  'sidebarText',
  'sidebarTextSecondary',
  'tableRowAlternate',
] as const;

export type TokenName = (typeof TOKEN_NAMES)[number];
export type ThemeTokens = Record<TokenName, string>;

export const DEFAULT_LIGHT: ThemeTokens = {
  background: '#fafafa',
  surface: '#f8f9fa',
  surfaceContainer: '#3b82f60A',
  surfaceContainerOpaque: '#f8f9fa',
  surfaceVariant: '#f0f1f3',
  text: '#1a1a1a',
  textSecondary: '#6b7280',
  textMuted: '#9ca3af',
  primary: '#3b82f6',
  primaryForeground: '#ffffff',
  secondary: '#f1f5f9',
  secondaryForeground: '#475569',
  border: '#e5e7eb',
  borderLight: '#f3f4f6',
  skeleton: '#e5e7eb',
  card: '#ffffff',
  cardForeground: '#1a1a1a',
  success: '#10b981',
  successForeground: '#ffffff',
  error: '#ef4444',
  errorForeground: '#ffffff',
  warning: '#f59e0b',
  warningForeground: '#ffffff',
  info: '#3b82f6',
  infoForeground: '#ffffff',
  tint: '#3b82f6',
  tabIconDefault: '#9ca3af',
  tabIconSelected: '#3b82f6',
  sidebarBackground: '#3b82f6',
  sidebarActiveBackground: '#ffffff35',
  sidebarHoverBackground: '#ffffff25',
  sidebarText: '#ffffff',
  sidebarTextSecondary: '#ffffffCC',
  tableRowAlternate: '#fbfbfb',
};

export const DEFAULT_DARK: ThemeTokens = {
  background: '#000000',
  surface: '#151515',
  surfaceContainer: '#3b82f615',
  surfaceContainerOpaque: '#151617',
  surfaceVariant: '#000000',
  text: '#ffffff',
  textSecondary: '#d1d5db',
  textMuted: '#9ca3af',
  primary: '#3b82f6',
  primaryForeground: '#ffffff',
  secondary: '#374151',
  secondaryForeground: '#d1d5db',
  border: '#374151',
  borderLight: '#2d3748',
  skeleton: '#374151',
  card: '#151515',
  cardForeground: '#ffffff',
  success: '#10b981',
  successForeground: '#ffffff',
  error: '#ef4444',
  errorForeground: '#ffffff',
  warning: '#f59e0b',
  warningForeground: '#ffffff',
  info: '#3b82f6',
  infoForeground: '#ffffff',
  tint: '#3b82f6',
  tabIconDefault: '#9ca3af',
  tabIconSelected: '#3b82f6',
  sidebarBackground: '#0a0a0a',
  sidebarActiveBackground: '#3b82f635',
  sidebarHoverBackground: '#3b82f625',
  sidebarText: '#ffffff',
  sidebarTextSecondary: '#d1d5db',
  tableRowAlternate: '#1f1f1f',
};

// Whether the sidebar tokens follow the variant. Off: the sidebar always uses
// the fixed dark set below, in both modes.
export const SIDEBAR_FOLLOWS_VARIANT = false;

export const FIXED_SIDEBAR_TOKENS: Pick<
  ThemeTokens,
  | 'sidebarBackground'
  | 'sidebarActiveBackground'
  | 'sidebarHoverBackground'
  | 'sidebarText'
  | 'sidebarTextSecondary'
> = {
  sidebarBackground: '#0f172a',
  sidebarActiveBackground: '#1e293b',
  sidebarHoverBackground: '#1a2332',
  sidebarText: '#f8fafc',
  sidebarTextSecondary: '#94a3b8',
};
