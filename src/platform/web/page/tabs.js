// Only one tab at a time runs the workbench on drive C: (a Web Lock held while it runs).
// Another tab says so and offers to take over: the tab that has it then writes the row being
// edited, stores what it changed, stops its program for good and lets go; only then does the
// new tab load the drive. A tab that does not answer (frozen in the background) loses the
// drive after a while all the same.
window.DronvikTabs = (() => {
  const LOCK = 'dronvik-drive';
  const TAKE_BACK = 'dronvik-take-back';  // in sessionStorage: this tab asked for the drive before reloading
  const UNANSWERED_MS = 5000;
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel('dronvik') : null;

  // Resolves once this tab has the drive. `waiting(takeOver)` shows that another tab has it
  // and returns {hide}; `handOver(stolen)` stops this tab's program and resolves once what it
  // changed is stored (at once when `stolen`: the other tab has the drive already).
  function claim({waiting, handOver}) {
    const takeBack = sessionStorage.getItem(TAKE_BACK);
    sessionStorage.removeItem(TAKE_BACK);
    return new Promise(granted => {
      let release = null;
      const hold = () => {
        granted();
        return new Promise(resolve => { release = resolve; });
      };
      if (channel) {
        channel.addEventListener('message', ({data}) => {
          if (!data || data.type !== 'take-over' || !release) return;
          const done = release;
          release = null;
          // A request this tab saw too late (it was frozen or busy) may have taken the drive
          // already: then nothing more of this tab is stored.
          const late = Date.now() - data.at > UNANSWERED_MS / 2;
          handOver(late).then(() => {
            done();
            channel.postMessage({type: 'released'});
          });
        });
      }
      const onLost = () => {
        if (!release) return;
        release = null;
        handOver(true);
      };

      if (!navigator.locks) {
        // Without Web Locks (a page not served securely) the newest tab takes the drive.
        if (!channel) return hold();
        channel.postMessage({type: 'take-over', at: Date.now()});
        const start = () => { clearTimeout(timer); channel.removeEventListener('message', answer); hold(); };
        const answer = ({data}) => { if (data && data.type === 'released') start(); };
        const timer = setTimeout(start, 1000);
        channel.addEventListener('message', answer);
        return;
      }
      // A request that was granted and is taken away later means the drive is lost.
      const ask = (options, granted) => {
        let held = false;
        navigator.locks.request(LOCK, options, lock => {
          held = Boolean(lock);
          return granted(lock);
        }).catch(() => { if (held) onLost(); });
      };
      ask({ifAvailable: true}, lock => {
        if (lock) return hold();
        const queued = new AbortController();
        let notice = null;
        const take = () => {
          if (notice) notice.hide();
          return hold();
        };
        const takeOver = () => {
          if (channel) channel.postMessage({type: 'take-over', at: Date.now()});
          setTimeout(() => {
            if (release) return;
            queued.abort();
            ask({steal: true}, take);
          }, UNANSWERED_MS);
        };
        ask({signal: queued.signal}, take);
        if (takeBack) {
          takeOver();
        } else {
          notice = waiting(takeOver);
        }
        return null;
      });
    });
  }

  return {
    claim,
    // A stopped tab starts again with the drive: after its reload it takes over at once.
    takeBackAfterReload() { sessionStorage.setItem(TAKE_BACK, '1'); },
  };
})();
