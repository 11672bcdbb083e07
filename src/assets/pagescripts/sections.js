// The button back to the top shows only an arrow: a screen reader reads this name instead. The
// button follows the content, so it exists once the document has been read.
document.addEventListener('DOMContentLoaded', function () {
  var button = document.getElementById('backToTopButton');
  if (button) {
    button.setAttribute('aria-label', 'Back to top');
  }
});
window.onscroll = function () {
  var button = document.getElementById('backToTopButton');
  if (document.body.scrollTop > 20 || document.documentElement.scrollTop > 20) {
    button.style.display = 'block';
  } else {
    button.style.display = 'none';
  }
  if (window.scrollSection === undefined || window.scrollSection === null) {
    window.scrollSection = '';
  }
  var top = window.scrollY;
  var bottom = top + window.innerHeight;
  var anchors = document.getElementsByTagName('a');
  for (var i = 0; i < anchors.length; i++) {
    var offset = anchors[i].offsetTop;
    if (offset >= top && offset <= bottom) {
      var id = anchors[i].id;
      if (id !== window.scrollSection) {
        window.scrollSection = id;
        if (window.morvantaHost) {
          window.morvantaHost('currentSection', id);
        }
      }
      break;
    }
  }
};
