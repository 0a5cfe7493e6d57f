
(function () {
  var blocks = Array.prototype.slice.call(document.querySelectorAll("section.block"));
  var input = document.getElementById("filter");
  var count = document.getElementById("count");
  var texts = null;
  function apply() {
    var q = input.value.trim().toLowerCase();
    if (!texts) texts = blocks.map(function (b) { return b.textContent.toLowerCase(); });
    var shown = 0;
    for (var i = 0; i < blocks.length; i++) {
      var show = !q || texts[i].indexOf(q) >= 0;
      blocks[i].hidden = !show;
      if (show) shown++;
    }
    count.textContent = shown + " of " + blocks.length + (blocks.length === 1 ? " block" : " blocks");
  }
  function openAll(open) {
    blocks.forEach(function (b) {
      if (b.hidden) return;
      b.querySelectorAll("details").forEach(function (d) { d.open = open; });
    });
  }
  input.addEventListener("input", apply);
  document.getElementById("expand").addEventListener("click", function () { openAll(true); });
  document.getElementById("collapse").addEventListener("click", function () { openAll(false); });
  apply();
})();
