(function () {
  var done = false;
  var waiting = [];
  window.afterHighlighting = function (callback) {
    if (done) { callback(); } else { waiting.push(callback); }
  };
  function finish() {
    done = true;
    waiting.splice(0).forEach(function (callback) { callback(); });
  }
  document.addEventListener('DOMContentLoaded', function () {
    var blocks = document.querySelectorAll('pre');
    var next = 0;
    var channel = new MessageChannel();
    channel.port1.onmessage = function () {
      var end = performance.now() + 150;
      try {
        while (next < blocks.length && performance.now() < end) {
          hljs.highlightElement(blocks[next++]);
        }
      } finally {
        if (next < blocks.length) {
          channel.port2.postMessage(null);
        } else {
          finish();
        }
      }
    };
    channel.port1.onmessage();
  });
})();
