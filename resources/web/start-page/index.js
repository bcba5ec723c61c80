// The start page: recent designs and generated 3D models from the program's KelvoApi
// object, news, tips and webinars from "index.json" beside this page, and the notice
// of a newer program version. Clicks are counted through the GoogleAnalytics object,
// which sends nothing unless the user agreed.
"use strict";

var startPage = { api: null, analytics: null, data: null, newsIndex: 0 };

// Numbers of a version text, "9.6.2" -> [9, 6, 2]; parts that are no number count 0.
function versionParts(text) {
  return String(text || "").split(".").map(function (part) {
    var n = parseInt(part, 10);
    return isNaN(n) ? 0 : n;
  });
}

// Negative, zero or positive as version a is older, the same or newer than b.
function compareVersions(a, b) {
  var x = versionParts(a), y = versionParts(b);
  for (var i = 0; i < Math.max(x.length, y.length); ++i) {
    var d = (x[i] || 0) - (y[i] || 0);
    if (d !== 0)
      return d;
  }
  return 0;
}

function track(label) {
  if (startPage.analytics)
    startPage.analytics.Event("start-page", "click", label, 0);
}

function element(tag, className, text) {
  var node = document.createElement(tag);
  if (className)
    node.className = className;
  if (text !== undefined)
    node.textContent = text;
  return node;
}

function openExternal(url) {
  if (url && startPage.api)
    startPage.api.openExternalWebPage(url);
}

// A new link with the caption (the address without one) that opens the address in the
// user's browser.
function externalLink(caption, url) {
  var link = element("a", "link", caption || url);
  link.href = "#";
  link.onclick = function (event) {
    event.preventDefault();
    openExternal(url);
  };
  return link;
}

// A link of the page that opens its address in the user's browser and counts the click.
function bindExternalLink(id, url, label) {
  var link = document.getElementById(id);
  link.hidden = !url;
  link.onclick = function (event) {
    event.preventDefault();
    track(label);
    openExternal(url);
  };
}

function baseName(path) {
  var parts = String(path).split(/[\\/]/);
  return parts[parts.length - 1];
}

function showRecentFiles(files) {
  var list = document.getElementById("recent-files");
  list.textContent = "";
  var shown = (files || []).slice(0, 4);
  shown.forEach(function (path) {
    var item = element("li", "file");
    var name = element("a", "file-name", baseName(path));
    name.href = "#";
    name.title = path;
    name.onclick = function (event) {
      event.preventDefault();
      track("recent-file");
      startPage.api.Open(path);
    };
    item.appendChild(name);
    item.appendChild(element("div", "file-path", path));
    list.appendChild(item);
  });
  document.getElementById("no-recent-files").hidden = shown.length > 0;
}

function showGenerated3dFiles(texts) {
  var section = document.getElementById("generated-3d-section");
  if (compareVersions(startPage.api.Version, "9.2.0") < 0) {
    section.hidden = true;
    return;
  }
  var list = document.getElementById("generated-3d-files");
  list.textContent = "";
  (texts || []).forEach(function (text) {
    var job;
    try {
      job = JSON.parse(text);
    } catch (e) {
      return;
    }
    var item = element("li", "file model-" + String(job.status || "").toLowerCase());
    var name = element("a", "file-name", baseName(job.filePath || ""));
    name.href = "#";
    name.title = job.filePath || "";
    name.onclick = function (event) {
      event.preventDefault();
      track("3d-file");
      startPage.api.OpenInFileManager(job.filePath || "");
    };
    var remove = element("button", "delete", "\u00d7");
    remove.title = "Remove from the list";
    remove.onclick = function () {
      track("3d-file");
      startPage.api.Delete3dJob(String(job.id));
    };
    item.appendChild(name);
    item.appendChild(remove);
    item.appendChild(element("div", "file-path", [job.status, job.date].filter(Boolean).join(" \u00b7 ")));
    list.appendChild(item);
  });
  section.hidden = list.children.length === 0;
}

// A video preview that becomes the embedded player when clicked. Without a network the
// picture cannot load: a notice with a retry button takes its place.
function videoPreview(id, time) {
  var box = element("div", "video");
  var picture = element("img", "video-preview");
  var notice = element("div", "no-connection");
  notice.hidden = true;
  notice.appendChild(element("p", "", "No connection to the video service."));
  var retry = element("button", "retry", "Retry");
  notice.appendChild(retry);
  var load = function () {
    notice.hidden = true;
    picture.hidden = false;
    picture.src = "https://img.youtube.com/vi/" + encodeURIComponent(id) + "/mqdefault.jpg?" + Date.now();
  };
  picture.onerror = function () {
    picture.hidden = true;
    notice.hidden = false;
  };
  retry.onclick = load;
  picture.onclick = function () {
    track("youtube-play");
    var player = element("iframe", "video-player");
    player.src = "https://www.youtube.com/embed/" + encodeURIComponent(id) + "?autoplay=1";
    player.setAttribute("allowfullscreen", "");
    box.replaceChild(player, picture);
  };
  box.appendChild(picture);
  box.appendChild(notice);
  if (time)
    box.appendChild(element("span", "video-time", time));
  load();
  return box;
}

// A card's picture or video: under "baseDir" when given, unchanged when it is an
// address, else under content/ of the page.
function mediaOf(card) {
  if (card.youtube)
    return videoPreview(card.youtube, "");
  if (!card.thumbnail)
    return null;
  var source = String(card.thumbnail);
  if (!/^[a-z]+:/i.test(source))
    source = (card.baseDir ? String(card.baseDir).replace(/\/?$/, "/") : "content/") + source;
  if (/\.(ogg|webm)$/i.test(source)) {
    var video = element("video", "card-media");
    video.src = source;
    video.controls = true;
    return video;
  }
  var picture = element("img", "card-media");
  picture.src = source;
  picture.alt = "";
  return picture;
}

function showPopup(title, text) {
  document.getElementById("popup-title").textContent = title || "";
  document.getElementById("popup-text").textContent = text || "";
  document.getElementById("popup").hidden = false;
}

function showNewsCard(index) {
  var cards = document.querySelectorAll("#news-cards .card");
  var dots = document.querySelectorAll("#news-dots .dot");
  if (cards.length === 0)
    return;
  startPage.newsIndex = (index + cards.length) % cards.length;
  for (var i = 0; i < cards.length; ++i) {
    cards[i].classList.toggle("current", i === startPage.newsIndex);
    dots[i].classList.toggle("current", i === startPage.newsIndex);
  }
}

function showNews(news) {
  var holder = document.getElementById("news-cards");
  var dots = document.getElementById("news-dots");
  holder.textContent = "";
  dots.textContent = "";
  (news || []).forEach(function (card, index) {
    var node = element("article", "card");
    var media = mediaOf(card);
    if (media)
      node.appendChild(media);
    node.appendChild(element("h3", "card-title", card.title || ""));
    node.appendChild(element("p", "card-brief", card.brief || ""));
    if (card.url) {
      node.appendChild(externalLink(card.urlText, card.url));
    } else if (card.text) {
      var more = element("a", "link", "Read more");
      more.href = "#";
      more.onclick = function (event) {
        event.preventDefault();
        showPopup(card.title, card.text);
      };
      node.appendChild(more);
    }
    holder.appendChild(node);
    var dot = element("button", "dot");
    dot.onclick = function () {
      showNewsCard(index);
    };
    dots.appendChild(dot);
  });
  document.getElementById("news").hidden = holder.children.length === 0;
  showNewsCard(0);
}

function showTips(tips) {
  var holder = document.getElementById("tips");
  holder.textContent = "";
  (tips || []).forEach(function (tip) {
    var node = element("article", "tip");
    if (tip.youtube && tip.youtube.id)
      node.appendChild(videoPreview(tip.youtube.id, tip.youtube.time));
    node.appendChild(element("h3", "tip-title", tip.title || ""));
    node.appendChild(element("p", "tip-brief", tip.brief || ""));
    node.onclick = function () {
      track("tip");
    };
    holder.appendChild(node);
  });
}

function showWebinars(webinars) {
  var list = document.getElementById("webinars");
  list.textContent = "";
  (webinars || []).forEach(function (webinar) {
    var item = element("li", "webinar");
    var date = new Date(webinar.date);
    item.appendChild(element("div", "webinar-date", isNaN(date.getTime()) ? String(webinar.date || "") :
                                                      date.toLocaleString()));
    item.appendChild(element("div", "webinar-title", webinar.title || ""));
    if (webinar.url)
      item.appendChild(externalLink(webinar.urlText, webinar.url));
    list.appendChild(item);
  });
  if (list.children.length === 0)
    list.appendChild(element("li", "hint", "No webinars are planned at the moment."));
}

function showData(data) {
  startPage.data = data;
  var latest = data.latestVersion || {};
  showNews(latest.news);
  bindExternalLink("release-notes", latest["release-notes-url"], "release-notes");
  showTips(data.tips);
  showWebinars(data["upcoming-webinars"]);
  bindExternalLink("recorded-webinars", data["recorded-webinars-url"], "recorded-webinars");
  bindExternalLink("recorded-tips", data["recorded-tips-url"], "recorded-tips");
  // Only a newer version is worth a notice: an older page copy must not offer a step back.
  if (latest.version && compareVersions(latest.version, startPage.api.Version) > 0) {
    var urls = latest.url || {};
    startPage.api.SetUpdateAvailable(String(latest.version), String(urls[startPage.api.OS] || urls.all || ""), "");
  }
  document.body.setAttribute("data-filled", "true");
}

function readData() {
  var request = new XMLHttpRequest();
  request.open("GET", "index.json");
  request.onload = function () {
    try {
      showData(JSON.parse(request.responseText));
    } catch (e) {
      document.body.setAttribute("data-filled", "error");
    }
  };
  request.onerror = function () {
    document.body.setAttribute("data-filled", "error");
  };
  request.send();
}

function start(api, analytics) {
  startPage.api = api;
  startPage.analytics = analytics;
  document.getElementById("version-number").textContent = api.Version;
  showRecentFiles(api.RecentFiles);
  api.RecentFilesChanged.connect(function () {
    showRecentFiles(api.RecentFiles);
  });
  showGenerated3dFiles(api.Generated3dFiles);
  api.Generated3dFilesChanged.connect(function () {
    showGenerated3dFiles(api.Generated3dFiles);
  });
  readData();
}

window.addEventListener("load", function () {
  document.getElementById("news-previous").onclick = function () {
    showNewsCard(startPage.newsIndex - 1);
  };
  document.getElementById("news-next").onclick = function () {
    showNewsCard(startPage.newsIndex + 1);
  };
  document.getElementById("popup-close").onclick = function () {
    document.getElementById("popup").hidden = true;
  };
  if (typeof qt === "undefined" || !qt.webChannelTransport)
    return;
  new QWebChannel(qt.webChannelTransport, function (channel) {
    start(channel.objects.KelvoApi, channel.objects.GoogleAnalytics);
  });
});
