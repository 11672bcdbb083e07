(function () {
  var element = document.getElementById('carouselPreview');
  if (element) {
    new bootstrap.Carousel(element, { interval: 2000, touch: false, ride: 'carousel' });
  }
})();
