// First run: ask for a restart. The restarted host runs this again and reports.
const runs = Number(localStorage.getItem('veltra-e2e-restarts') || '0') + 1;
localStorage.setItem('veltra-e2e-restarts', String(runs));
if (runs > 1) return { runs, restarted: true };
await window.__VELTRA_HOST__.invoke('plugin:process|restart');
await new Promise((resolve) => setTimeout(resolve, 10000));
return { runs, restarted: false };
