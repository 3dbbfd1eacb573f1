// Keeps the loaded page on screen for a screenshot, then lets the host quit.
await document.fonts.ready;
await new Promise((resolve) => setTimeout(resolve, 30000));
return true;
