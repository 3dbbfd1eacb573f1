// Asks for the bundle's largest file many times over and returns as soon as
// the first answer is in: the host quits while it is still decompressing the
// others.
const bundle = document.querySelector('script[type="module"]').src;
const answers = [];
for (let i = 0; i < 300; i++) answers.push(fetch(`${bundle}?copy=${i}`));
await Promise.any(answers);
return 'left while loading';
