// The USB board through Web Serial (emcc --pre-js, after dronvik.js). The user picks the
// port once with "Poveži ploščo"; the browser remembers the choice and the page opens it
// again at the next visit. The program speaks the board's protocol itself: this moves its
// bytes (platform/web/webserial.cpp) and says in the bar which card is in use.
Module.dronvikSerial = (() => {
  const BAUD = 1000000;
  const button = document.getElementById('board');
  const cardLine = document.getElementById('card');
  const messageLine = document.getElementById('message');
  const serial = navigator.serial;
  let port = null, reader = null, writer = null;
  let offered = false, gone = true, received = [], wake = null;

  function say(text) { messageLine.textContent = text; }

  // The page card's states by number (app::PageCardState).
  const SIMULATED = 0, BOARD_NEXT = 1, BOARD = 2, BOARD_LOST = 3, NOT_A_BOARD = 4;
  function describe(direct, firmware) {
    return `plošča USB (vezava ${direct ? 'direct' : 'card'}, vdelani program ${firmware})`;
  }
  function showCard(state, direct, firmware, reason) {
    const board = describe(direct, firmware);
    if (state === BOARD) {
      cardLine.textContent = `Kartica: ${board}`;
      say('');
    } else if (state === BOARD_NEXT) {
      say(`Povezana je ${board}: kartica bo ob naslednjem zagonu tabele (F8).`);
    } else if (state === BOARD_LOST) {
      cardLine.textContent = 'Kartica: simulirana';
      say('PLOŠČA NE ODGOVARJA: priključi jo znova in pritisni »Poveži ploščo«. Do tedaj je kartica simulirana.');
      release();
    } else if (state === NOT_A_BOARD) {
      say(`Na izbranih vratih ni plošče z vdelanim programom dronvik (${reason}).`);
      release();
    } else if (!cardLine.textContent) {
      cardLine.textContent = 'Kartica: simulirana';
    }
    button.disabled = state === BOARD_NEXT || state === BOARD;
  }

  function arrived() {
    if (wake) wake();
  }

  // What the port brings waits here until the program takes it.
  async function pump(from, current) {
    try {
      for (;;) {
        const {value, done} = await from.read();
        if (done) break;
        if (value && value.length) received.push(value);
        arrived();
      }
    } catch (error) { /* the port went */ }
    if (port === current) {
      gone = true;
      arrived();
    }
  }

  async function release() {
    const old = port;
    port = null;
    gone = true;
    offered = false;
    received = [];
    arrived();
    if (!old) return;
    // Each step may fail on a port that was unplugged; the port is let go all the same.
    const steps = [() => reader.cancel(), () => reader.releaseLock(), () => writer.releaseLock(), () => old.close()];
    for (const step of steps) {
      try {
        await step();
      } catch (error) { /* gone already */ }
    }
  }

  async function open(chosen) {
    await release();
    try {
      await chosen.open({baudRate: BAUD});
    } catch (error) {
      say(`Vrat plošče ni mogoče odpreti: ${error.message}`);
      return;
    }
    port = chosen;
    gone = false;
    reader = chosen.readable.getReader();
    writer = chosen.writable.getWriter();
    chosen.addEventListener('disconnect', () => {
      if (port !== chosen) return;
      gone = true;
      arrived();
    });
    pump(reader, chosen);
    offered = true;
    say('Plošča je priključena: program jo vpraša, kdo je …');
  }

  if (!serial) {
    cardLine.textContent = 'Kartica: simulirana. Ploščo USB ta stran poveže v brskalnikih Chrome, Edge in Opera ' +
      '(tudi na Chromebooku); Firefox in Safari spletnih serijskih vrat (Web Serial) nimata.';
    return {takeOffer: () => false, showCard() {}};
  }

  button.hidden = false;
  button.addEventListener('click', () => {
    serial.requestPort().then(open, error => {
      if (error.name !== 'NotFoundError') say(`Vrat ni mogoče izbrati: ${error.message}`);
    });
  });

  // The port chosen at an earlier visit opens before the program starts, without asking.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    addRunDependency('board');
    serial.getPorts().then(ports => ports.length ? open(ports[0]) : undefined, () => {})
      .finally(() => removeRunDependency('board'));
  });

  return {
    showCard,
    takeOffer() {
      const was = offered && !gone;
      offered = false;
      return was;
    },
    write(bytes) {
      if (gone) return false;
      writer.write(bytes).catch(() => {
        gone = true;
        arrived();
      });
      return true;
    },
    // Up to `size` bytes that came; null once the port is gone and nothing is left.
    take(size) {
      if (!received.length) return gone ? null : new Uint8Array(0);
      const all = new Uint8Array(received.reduce((sum, chunk) => sum + chunk.length, 0));
      received.reduce((at, chunk) => (all.set(chunk, at), at + chunk.length), 0);
      received = all.length > size ? [all.subarray(size)] : [];
      return all.subarray(0, size);
    },
    arrival(ms) {
      return new Promise(resolve => {
        const done = () => {
          clearTimeout(timer);
          wake = null;
          resolve();
        };
        const timer = setTimeout(done, ms);
        wake = done;
      });
    },
    close: release,
  };
})();
