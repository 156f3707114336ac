// The caller's terminal: the door's 80 x 25 screen, its bytes carried over a
// WebSocket to websockify on the page's own host and port.
(function () {
  const term = new Terminal({ cols: 80, rows: 25, scrollback: 0, fontFamily: 'monospace' });
  term.open(document.getElementById('terminal'));

  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  // websockify carries binary frames as they are under this subprotocol.
  const socket = new WebSocket(scheme + '//' + location.host + '/', ['binary']);
  socket.binaryType = 'arraybuffer';
  const utf8 = new TextEncoder();

  function send(bytes) {
    if (socket.readyState === WebSocket.OPEN) socket.send(bytes);
  }
  socket.onopen = () => term.focus();
  socket.onmessage = (event) => term.write(new Uint8Array(event.data));
  // Where the door left the cursor decides whether this lands on a clean line.
  socket.onclose = () => term.write('\r\n[Connection closed]');
  // What the caller types goes as UTF-8; the door reads it so (or as CP437
  // bytes where it found a CP437 terminal, which this is not).
  term.onData((text) => send(utf8.encode(text)));
  term.onBinary((text) => send(Uint8Array.from(text, (c) => c.charCodeAt(0))));

  window.pawnshopTerminal = term;
})();
