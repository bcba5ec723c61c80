// Fills the About page from the program's KelvoApi object once the channel is open.
function fillAboutPage(api) {
  document.getElementById("version-number").textContent = api.Version;
  var released = new Date(api.ReleaseDate);
  document.getElementById("release-year").textContent =
    isNaN(released.getFullYear()) ? "" : String(released.getFullYear());
  var notices = document.getElementById("notices");
  var licenses = (api.ReleaseNotes && api.ReleaseNotes.license) || [];
  for (var i = 0; i < licenses.length; ++i) {
    notices.appendChild(document.createElement("hr"));
    var notice = document.createElement("div");
    notice.className = "notice";
    // The notices are the program's own resource, written in HTML.
    notice.innerHTML = licenses[i].text;
    notices.appendChild(notice);
  }
  document.body.setAttribute("data-filled", "true");
}

window.addEventListener("load", function () {
  if (typeof qt === "undefined" || !qt.webChannelTransport)
    return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    fillAboutPage(channel.objects.KelvoApi);
  });
});
