// A notice over the workbench with its buttons: the workbench open in another tab, the
// program ended. Its keys are its own: the page's key handler, which hands every key to the
// program, never sees them.
window.DronvikNotice = {
  // `buttons`: [text, action] pairs; the first one has the focus.
  show(text, buttons) {
    const notice = document.createElement('div');
    notice.className = 'notice';
    notice.setAttribute('role', 'alertdialog');
    notice.setAttribute('aria-live', 'assertive');
    const line = document.createElement('p');
    line.textContent = text;
    notice.appendChild(line);
    for (const [label, action] of buttons) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', action);
      notice.appendChild(button);
    }
    for (const type of ['keydown', 'keyup', 'mousedown']) notice.addEventListener(type, event => event.stopPropagation());
    document.body.appendChild(notice);
    const first = notice.querySelector('button');
    if (first) first.focus();
    return {hide: () => notice.remove()};
  },
};
