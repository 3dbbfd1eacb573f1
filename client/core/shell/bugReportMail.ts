// The bug-report e-mail offered by the error screen. Its body is written in
// French whatever the interface language.
export function bugReportMailto(supportEmail: string, errorMessage: string | null | undefined): string {
  const subject = 'Bug Report - Veltra Academy';
  const body = [
    'Bonjour,',
    '',
    "J'ai rencontré une erreur dans l'application.",
    '',
    "Détails de l'erreur:",
    errorMessage && errorMessage !== '' ? errorMessage : 'Erreur inconnue',
    '',
    "Comment c'est arrivé:",
    '[Décrivez ce que vous faisiez avant l\'erreur]',
    '',
    'Merci !',
  ].join('\n');
  return `mailto:${supportEmail}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}
