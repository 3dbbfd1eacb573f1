// How a feature declares its screens (features/<name>/routes.ts). The shell
// gathers the declarations, places each route in its area and loads its screen
// on first visit, so every screen is a chunk of its own.
import type { ComponentType } from 'react';

/** Loads the screen's module; write it as `() => import('…/XScreen').then((m) => m.XScreen)`. */
export type ScreenLoader = () => Promise<ComponentType>;

/**
 * Who may open a route and where it is drawn:
 * - `signedOut`: the sign-in area; nothing shows while the session is restored, and a signed-in user is sent home (a few screens stay open);
 * - `signedIn`: the signed-in area; a signed-out user is sent to sign in. Drawn as a main tab, in the owner split view, or on the plain stack;
 * - `none`: a modal route over the current screen; a screen that needs a user redirects by itself.
 */
export type RoutePlacement =
  | { guard: 'signedOut' }
  | { guard: 'signedIn'; layout: 'tabs' | 'ownerSplit' | 'stack' }
  | { guard: 'none'; presentation: 'modal' | 'transparent' };

export type RouteDescription = RoutePlacement & {
  /** A route pattern, with `:name` for a parameter: `/owner/classes/:id`. */
  path: string;
  /** Document title, a catalogue key; paths below this one without a title of their own use it too. */
  titleKey?: string;
  /** Drawn across the whole content area, without the desktop content width cap. */
  fullWidth?: true;
};

export type RouteDeclaration = RouteDescription & { screen: ScreenLoader };
