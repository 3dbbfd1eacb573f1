// Two native questions; the test answers the first with Return (the default
// button, yes) and dismisses the second with Escape.
const host = window.__VELTRA_HOST__;
const update = await host.invoke('plugin:dialog|ask', {
  message: 'Une nouvelle version (1.0.851) est disponible.\n\n',
  title: 'Mise à jour disponible',
  kind: 'info',
});
const dismissed = await host.invoke('plugin:dialog|ask', {
  message: 'Second question',
  title: 'Veltra second question',
  kind: 'warning',
  yesButtonLabel: 'Oui',
  noButtonLabel: 'Non',
});
return { update, dismissed };
