return { stored: localStorage.getItem('veltra-e2e-marker') };
