// A window.open in answer to a real click (the test clicks the window) still
// reaches the system browser.
const button = document.createElement('button');
button.textContent = 'open elsewhere';
Object.assign(button.style, { position: 'fixed', inset: '0', zIndex: '2147483647', width: '100%', height: '100%' });
document.body.appendChild(button);
return await new Promise((resolve) => {
  button.addEventListener('click', () => {
    window.open('__REMOTE__/clicked');
    resolve({ clicked: true });
  });
  setTimeout(() => resolve({ clicked: false }), 30000);
});
