// Which paths have a screen in this build. The shell fills it from the
// features' route declarations before anything renders; a screen asks it before
// sending the user to a path that may still show the not-found screen.
const built = new Set<string>();

export function registerScreenPaths(paths: Iterable<string>): void {
  for (const path of paths) built.add(path);
}

/** True when `path` (a route pattern such as `/signup`) has a screen. */
export function hasScreen(path: string): boolean {
  return built.has(path);
}
