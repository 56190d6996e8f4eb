// The class server's part of the page, loaded only when `dronvik serve` serves it: the
// student joins the class once (its code and their name, or a personal code), then
// "Oddaj" hands in the table of the active window; the hand-ins, and their verdicts when
// the teacher shows them, are listed beside it.
(() => {
  const bar = document.getElementById('bar');
  const messageLine = document.getElementById('message');
  const box = document.createElement('span');
  box.id = 'classroom';
  box.style.cssText = 'display:flex;gap:0.4em;align-items:center';
  bar.insertBefore(box, messageLine);
  let csrf = '';
  let pollUntil = 0;

  const say = text => { messageLine.textContent = text; };
  const element = (tag, properties, ...children) => {
    const made = Object.assign(document.createElement(tag), properties);
    made.append(...children);
    return made;
  };
  const giveKeysBack = () => document.getElementById('screen').focus();

  async function whoAmI() {
    const me = await (await fetch('api/whoami', {credentials: 'same-origin'})).json();
    csrf = me.csrf;
    return me;
  }

  function post(url, body, type) {
    return fetch(url, {method: 'POST', credentials: 'same-origin', body,
                       headers: {'X-CSRF-Token': csrf, 'Content-Type': type}});
  }

  function showJoin() {
    const given = new URLSearchParams(location.search).get('code') || '';
    const classCode = element('input', {id: 'class-code', placeholder: 'koda razreda', size: 9});
    const personal = element('input', {id: 'personal-code', placeholder: 'ali osebna koda', size: 10, value: given});
    const name = element('input', {id: 'student-name', placeholder: 'ime in priimek', size: 18, maxLength: 60});
    const join = element('button', {id: 'join', type: 'button'}, 'Prijava');
    join.addEventListener('click', async () => {
      const fields = new URLSearchParams({class: classCode.value, code: personal.value, name: name.value});
      const response = await post('api/join', fields, 'application/x-www-form-urlencoded');
      const answer = await response.json();
      if (!response.ok) return say(answer.error);
      csrf = answer.csrf;
      showStudent(answer.student);
      giveKeysBack();
    });
    box.replaceChildren(classCode, personal, name, join);
    if (given) name.focus();
  }

  function verdictText(verdict) {
    if (!verdict) return '';
    const states = {agrees: 'ujema se', differs: 'razlikuje se', unrunnable: 'ni mogoče zagnati', cut: 'prekinjeno'};
    return ` — ${states[verdict.state] || verdict.state}${verdict.mark ? `, ocena ${verdict.mark}` : ''}`;
  }

  async function listHandIns(list) {
    const response = await fetch('api/handins', {credentials: 'same-origin'});
    if (!response.ok) return;
    const handIns = await response.json();
    list.replaceChildren(element('option', {value: ''}, `— oddaje (${handIns.length}) —`),
      ...handIns.reverse().map(h => element('option', {value: h.id},
        `${h.name} ${h.received.slice(11, 19)}${verdictText(h.verdict)}`)));
    if (Date.now() < pollUntil) setTimeout(() => listHandIns(list), 3000);
  }

  async function handIn(list) {
    const path = UTF8ToString(_dronvik_active_table());
    if (!path) return say('Oddaš tabelo aktivnega okna: najprej odpri svojo tabelo.');
    _dronvik_write_edited_row();  // the row being typed goes in too
    const name = path.split('/').pop();
    const nonce = Array.from(crypto.getRandomValues(new Uint8Array(16)), b => b.toString(16).padStart(2, '0')).join('');
    const response = await post(`api/handin?name=${encodeURIComponent(name)}&nonce=${nonce}`,
                                FS.readFile(path), 'application/octet-stream');
    const answer = await response.json();
    say(response.status === 201 ? `${answer.name} je oddana (${answer.received.slice(11, 19)}).` : answer.error);
    pollUntil = Date.now() + 120000;
    listHandIns(list);
  }

  function showStudent(student) {
    const who = element('span', {id: 'student'}, `${student.name} (${student.class})`);
    const task = element('span', {}, student.assignment ? `naloga: ${student.assignment.title}` : 'še ni naloge');
    const button = element('button', {id: 'handin', type: 'button'}, 'Oddaj');
    const list = element('select', {id: 'handins'});
    button.addEventListener('click', () => { handIn(list); giveKeysBack(); });
    box.replaceChildren(who, task, button, list);
    listHandIns(list);
  }

  whoAmI().then(me => (me.student ? showStudent(me.student) : showJoin()))
    .catch(() => say('Strežnik razreda se ne odziva.'));
})();
