// The simulation plot page: reads the plot data of the program's "KelvoSim" object, draws
// it with Dygraphs and reports the sample under the mouse back, so that the schematic's
// labels show the values there.
(function () {
  "use strict";

  var sim = null;
  var fileData = null;

  // Everything the page knows; published for looking at from outside the page.
  var state = {
    text: "",
    digital: false,
    db: false,
    logX: false,
    logY: false,
    ac: false,
    xName: "",
    xValues: [],
    names: [],
    chart: null,
    seriesCount: 0,
    firstClick: null,
    reloads: 0,
    hovered: -1
  };
  window.KelvoSimPage = state;

  var textAborted = "Simulation was aborted, please check simuation results and/or netlist for errors";
  var textTooMany = "There are more than 10 signals plotted.  For best performance, consider  removing some " +
    "probes/ports and/or setting less signals to be plotted  from the Plot Options menu.  ";
  var textNoLogX = "The x-axis data cannot be plotted on a log scale";
  var textNoLogY = "The y-axis data cannot be plotted on a log scale, use 'Select Signals' to filter";
  var textProblem = "There was a problem getting simulation results";

  // ---- Loading

  function currentData() {
    if (sim)
      return sim.SimData;
    return fileData;
  }

  function reload() {
    var text = "FL=";
    try {
      var data = currentData() || {};
      var names = Object.keys(data).sort();
      for (var i = 0; i < names.length; ++i) {
        var name = names[i];
        var value = data[name];
        if (name === "KELVO_USEPLOTMODE") {
          // The data can only turn digital mode on; the user turns it off.
          if (value === "DIGITAL") {
            state.digital = true;
            $("#modeButton").text("Analog");
          }
          continue;
        }
        text = name.toLowerCase() + "=" + value + "\n" + text;
      }
    } catch (e) {
      text = "";
    }
    state.text = text;
    $("#plotArea, #buttons").hide();
    $("#loading").show();
    processText(text);
    $("#loading").hide();
    $("#plotArea, #buttons").show();
    fitChart();
    state.reloads += 1;
  }

  // ---- Processing

  function isOperatingPoint(text) {
    var at = text.indexOf("FL=");
    var output = at < 0 ? text : text.substr(at + 3);
    return output.indexOf("{NV:") >= 0 || output.indexOf("{BC:") >= 0;
  }

  function isAborted(text) {
    var lower = text.toLowerCase();
    return lower.indexOf("aborted") >= 0 || lower.indexOf("error in simulation") >= 0 ||
      lower.indexOf("fatal error") >= 0;
  }

  function processText(text) {
    state.firstClick = null;
    $("#measure").hide();
    if (isOperatingPoint(text)) {
      destroyChart();
      return;
    }
    if (isAborted(text)) {
      destroyChart();
      alert(textAborted);
      return;
    }
    var drawn;
    try {
      drawn = drawChart(text, true);
    } catch (e) {
      destroyChart();
      alert(textProblem);
      return;
    }
    if (!drawn)
      return;
    if (state.ac) {
      state.db = true;
      updateDbButton();
      drawChart(text, true);
      setLogX(true);
    }
    if (state.seriesCount > 10)
      alert(textTooMany);
  }

  // ---- The chart

  // A chart drawn while its place was hidden took a default size: it is given the size
  // of its place again.
  function fitChart() {
    if (!state.chart)
      return;
    var place = $("#chart");
    place.css({ width: "", height: "" });
    state.chart.resize(place.width(), place.height());
  }

  function destroyChart() {
    if (state.chart) {
      state.chart.destroy();
      state.chart = null;
    }
    state.names = [];
    state.xValues = [];
    state.seriesCount = 0;
  }

  function displayName(name) {
    var shown = name;
    var setName = null;
    var history = /^\{([^}]*)\}(.*)$/.exec(shown);
    if (history) {
      setName = history[1];
      shown = history[2];
    }
    if (shown.indexOf("v(dig_") === 0)
      shown = "v(" + shown.substr(6);
    shown = shown.replace("cph(", "ph(");
    return setName === null ? shown : "[" + setName + "] " + shown;
  }

  function splitValues(text) {
    var parts = text.split(",");
    var values = [];
    for (var i = 0; i < parts.length; ++i) {
      var part = $.trim(parts[i]);
      if (part !== "")
        values.push(part);
    }
    return values;
  }

  function isPhase(name) {
    return name.indexOf("ph(") >= 0;
  }

  function isCurrent(name) {
    return name.indexOf("i(") >= 0;
  }

  function xLabelOf(axisName) {
    if (axisName === "time")
      return "Time (s)";
    if (axisName === "frequency")
      return "Frequency (Hz)";
    return axisName;
  }

  // Hues spread over the colour circle, saturation and value 75 percent.
  function seriesColours(labelCount) {
    var colours = [];
    var step = labelCount > 1 ? 360 / (labelCount - 1) : 0;
    for (var i = 1; i < labelCount; ++i)
      colours.push(hsvColour((i * step) % 360, 0.75, 0.75));
    return colours;
  }

  function hsvColour(hue, saturation, value) {
    var c = value * saturation;
    var h = hue / 60;
    var x = c * (1 - Math.abs((h % 2) - 1));
    var rgb = h < 1 ? [c, x, 0] : h < 2 ? [x, c, 0] : h < 3 ? [0, c, x] : h < 4 ? [0, x, c] : h < 5 ? [x, 0, c] : [c, 0, x];
    var m = value - c;
    var hex = "#";
    for (var i = 0; i < 3; ++i) {
      var part = Math.round((rgb[i] + m) * 255).toString(16);
      hex += part.length < 2 ? "0" + part : part;
    }
    return hex;
  }

  // Draws the chart of the text; false when it holds no x axis. A new chart starts with
  // linear axes and every series visible.
  function drawChart(text, fresh) {
    if (text.indexOf("x-axis:") < 0) {
      destroyChart();
      return false;
    }
    var at = text.indexOf("FL=");
    var lines = (at < 0 ? text : text.substr(0, at)).split("\n");
    var xValues = null;
    var series = [];
    for (var i = 0; i < lines.length; ++i) {
      var line = lines[i];
      var eq = line.indexOf("=");
      if (eq < 0)
        continue;
      var name = $.trim(line.substr(0, eq));
      var values = splitValues(line.substr(eq + 1));
      if (name.indexOf("x-axis:") === 0) {
        if (xValues === null) {
          state.xName = name.substr(7);
          xValues = values.map(parseFloat);
        }
        continue;
      }
      series.push({ name: displayName(name), values: values });
    }
    if (xValues === null) {
      destroyChart();
      return false;
    }
    state.ac = state.xName === "frequency";
    var n = series.length;
    var labels = [xLabelOf(state.xName)];
    var columns = [];
    var seriesOptions = {};
    for (var j = 0; j < n; ++j) {
      var s = series[j];
      var converted = [];
      var toDb = state.db && !isPhase(s.name) && !isCurrent(s.name);
      if (state.digital && isCurrent(s.name))
        continue;
      for (var k = 0; k < s.values.length; ++k) {
        var v = parseFloat(s.values[k]);
        if (toDb) {
          v = 20 * Math.log(v) / Math.LN10;
          if (!isFinite(v))
            v = 1e-12;
        }
        if (state.digital) {
          v = (v < 0.5 ? 0 : 1) + 2 * (n - j);
        } else if (isPhase(s.name)) {
          v = v * 180 / 3.14159;
        }
        converted.push(v);
      }
      labels.push(s.name);
      columns.push(converted);
      if (!state.digital)
        seriesOptions[s.name] = { axis: (isCurrent(s.name) || isPhase(s.name)) ? "y2" : "y" };
    }
    var rows = [];
    for (var r = 0; r < xValues.length; ++r) {
      var row = [xValues[r]];
      for (var c = 0; c < columns.length; ++c)
        row.push(r < columns[c].length ? columns[c][r] : null);
      rows.push(row);
    }
    state.xValues = xValues;
    state.names = labels.slice(1);
    state.seriesCount = columns.length;

    var keep = fresh || !state.chart ? null : {
      visibility: state.chart.visibility().slice(0)
    };
    if (fresh) {
      state.logX = false;
      state.logY = false;
      updateLogButtons();
    }
    var options = {
      labels: labels,
      colors: seriesColours(labels.length),
      drawPoints: true,
      pointSize: 1,
      highlightCircleSize: 4,
      strokeWidth: 2,
      highlightSeriesOpts: { strokeWidth: 3 },
      legend: "always",
      labelsDiv: document.getElementById("legend"),
      labelsSeparateLines: true,
      sigFigs: 4,
      drawAxesAtZero: true,
      axisLabelWidth: 100,
      title: " ",
      titleHeight: 24,
      xlabel: xLabelOf(state.xName),
      ylabel: state.digital ? "Digital" : (state.db ? "Voltage (dBV)" : "Voltage (V)"),
      series: seriesOptions,
      visibility: labels.slice(1).map(function () { return true; }),
      axes: {
        x: { logscale: state.logX },
        y: { logscale: state.logY },
        y2: { logscale: state.logY }
      },
      highlightCallback: onHighlight,
      clickCallback: onClick,
      zoomCallback: onZoom
    };
    if (!state.digital && hasSecondAxis(seriesOptions))
      options.y2label = "Current (A)" + (state.ac ? " / Phase Angle (Degrees)" : "");
    if (state.digital) {
      options.axes.y.valueFormatter = function (value) { return "Logic " + (value % 2); };
    }
    if (keep && keep.visibility.length === options.visibility.length)
      options.visibility = keep.visibility;
    if (state.chart)
      state.chart.destroy();
    state.chart = new Dygraph(document.getElementById("chart"), rows, options);
    fillSignalList();
    return true;
  }

  function hasSecondAxis(seriesOptions) {
    for (var name in seriesOptions) {
      if (seriesOptions[name].axis === "y2")
        return true;
    }
    return false;
  }

  // ---- Hovering, measuring, zooming

  function onHighlight(event, x, points, row, seriesName) {
    state.hovered = state.xValues.indexOf(x);
    if (!sim)
      return;
    sim.ResetSimLabels(state.hovered, state.digital, seriesName || "");
  }

  function formatNumber(value) {
    return Number(value).toExponential(4);
  }

  function xUnit() {
    if (state.xName === "time")
      return " (s)";
    if (state.xName === "frequency")
      return " (Hz)";
    return " (V)";
  }

  function pointValues(points) {
    var values = {};
    for (var i = 0; i < points.length; ++i) {
      var v = points[i].yval;
      values[points[i].name] = state.digital ? v % 2 : v;
    }
    return values;
  }

  function onClick(event, x, points) {
    var first = state.firstClick;
    if (!first || first.x === x) {
      state.firstClick = { x: x, values: pointValues(points) };
      return;
    }
    var second = { x: x, values: pointValues(points) };
    state.firstClick = null;
    var dx = second.x - first.x;
    var unit = xUnit();
    var html = "<div>X1: " + formatNumber(first.x) + unit + "</div>" +
      "<div>X2: " + formatNumber(second.x) + unit + "</div>" +
      "<div>dX: " + formatNumber(dx) + unit + "</div>" +
      "<div>1/dX: " + formatNumber(1 / dx) + (state.xName === "time" ? " (Hz)" : "") + "</div>" +
      "<table><tr><th>Variable</th><th>F(X1)</th><th>F(X2)</th><th>F(X2)-F(X1)</th></tr>";
    for (var name in second.values) {
      var a = first.values[name];
      var b = second.values[name];
      html += "<tr><td>" + $("<span>").text(name).html() + "</td><td>" + formatNumber(a) + "</td><td>" +
        formatNumber(b) + "</td><td>" + formatNumber(b - a) + "</td></tr>";
    }
    html += "</table>";
    $("#measureText").html(html);
    $("#measure").show();
  }

  function onZoom(minX, maxX, yRanges) {
    $("#xMin").val(minX);
    $("#xMax").val(maxX);
    if (yRanges && yRanges[0]) {
      $("#yMin").val(yRanges[0][0]);
      $("#yMax").val(yRanges[0][1]);
    }
    if (yRanges && yRanges[1]) {
      $("#y2Min").val(yRanges[1][0]);
      $("#y2Max").val(yRanges[1][1]);
    }
  }

  // ---- Modes

  function updateDbButton() {
    $("#dbButton").text(state.db ? "dB OFF" : "dB ON");
  }

  function updateLogButtons() {
    $("#logXButton").text(state.logX ? "LogX OFF" : "LogX ON");
    $("#logYButton").text(state.logY ? "LogY OFF" : "LogY ON");
  }

  function setLogX(on) {
    if (!state.chart)
      return;
    if (on) {
      for (var i = 0; i < state.xValues.length; ++i) {
        if (state.xValues[i] < 0) {
          alert(textNoLogX);
          return;
        }
      }
    }
    state.logX = on;
    state.chart.updateOptions({ axes: { x: { logscale: on } } });
    updateLogButtons();
  }

  function setLogY(on) {
    if (!state.chart)
      return;
    if (on) {
      var visible = state.chart.visibility();
      for (var c = 0; c < visible.length; ++c) {
        if (!visible[c])
          continue;
        for (var r = 0; r < state.chart.numRows(); ++r) {
          var v = state.chart.getValue(r, c + 1);
          if (v !== null && v <= 0) {
            alert(textNoLogY + (state.db ? ", and try turning off dB" : ""));
            return;
          }
        }
      }
    }
    state.logY = on;
    state.chart.updateOptions({ axes: { y: { logscale: on }, y2: { logscale: on } } });
    updateLogButtons();
  }

  function toggleDigital() {
    state.digital = !state.digital;
    $("#modeButton").text(state.digital ? "Analog" : "Digital");
    processText(state.text);
  }

  function toggleDb() {
    var logX = state.logX;
    var logY = state.logY;
    state.db = !state.db;
    updateDbButton();
    drawChart(state.text, false);
    state.logX = false;
    state.logY = false;
    if (logX)
      setLogX(true);
    if (logY)
      setLogY(true);
    updateLogButtons();
  }

  // ---- Side panels

  function showPanel(id) {
    $(".sidePanel").hide();
    $(id).show();
  }

  function fillSignalList() {
    var list = $("#signalList").empty();
    var visible = state.chart ? state.chart.visibility() : [];
    for (var i = 0; i < state.names.length; ++i) {
      var box = $("<input type='checkbox'>").attr("data-series", i).prop("checked", visible[i] !== false);
      list.append($("<label>").append(box).append(document.createTextNode(" " + state.names[i])));
    }
  }

  function applySignals() {
    if (!state.chart)
      return;
    var visible = [];
    $("#signalList input").each(function () { visible.push($(this).prop("checked")); });
    state.chart.updateOptions({ visibility: visible });
  }

  function rangeOf(minId, maxId) {
    var low = $.trim($(minId).val());
    var high = $.trim($(maxId).val());
    if (low === "" || high === "" || !isFinite(Number(low)) || !isFinite(Number(high)))
      return null;
    return [Number(low), Number(high)];
  }

  function applyRange() {
    if (!state.chart)
      return;
    var options = { axes: {} };
    var x = rangeOf("#xMin", "#xMax");
    var y = rangeOf("#yMin", "#yMax");
    var y2 = rangeOf("#y2Min", "#y2Max");
    if (x)
      options.dateWindow = x;
    if (y)
      options.axes.y = { valueRange: y };
    if (y2)
      options.axes.y2 = { valueRange: y2 };
    state.chart.updateOptions(options);
  }

  function resetRange() {
    $("#rangePanel input").val("");
    if (state.chart)
      state.chart.updateOptions({ dateWindow: null, axes: { y: { valueRange: null }, y2: { valueRange: null } } });
  }

  // ---- History

  function setLabel(number) {
    var name = localStorage.getItem("SIMNAME" + number);
    return name ? "Set " + number + " - " + name : "Set " + number;
  }

  function fillSetLists() {
    var saveTo = $("#saveTo").empty();
    var recall = $("#recallFrom").empty();
    recall.append($("<option>").val("").text(""));
    recall.append($("<option>").val("all").text("All"));
    for (var i = 1; i <= 5; ++i) {
      saveTo.append($("<option>").val(String(i)).text(setLabel(i)));
      recall.append($("<option>").val(String(i)).text(setLabel(i)));
    }
  }

  function saveSet(name, number) {
    name = name.replace("=", ":").replace(" ", "_");
    var prefix = "{" + (name === "" ? String(number) : name) + "}";
    var lines = state.text.split("\n");
    var stored = [];
    for (var i = 0; i < lines.length; ++i) {
      var line = lines[i];
      if (line === "" || line === "FL=" || line.indexOf("x-axis:") === 0)
        stored.push(line);
      else
        stored.push(prefix + line);
    }
    localStorage.setItem("SIM" + number, stored.join("\n"));
    localStorage.setItem("SIMNAME" + number, name);
    fillSetLists();
  }

  function recallAll() {
    var joined = "";
    for (var i = 1; i <= 5; ++i) {
      var text = localStorage.getItem("SIM" + i);
      if (!text)
        continue;
      var at = text.indexOf("FL=");
      if (at >= 0)
        text = text.substr(0, at);
      if (i !== 1) {
        text = text.split("\n").filter(function (line) { return line.indexOf("x-axis:") !== 0; }).join("\n");
      }
      if (text !== "" && text.charAt(text.length - 1) !== "\n")
        text += "\n";
      joined += text;
    }
    return joined + "FL=";
  }

  function recall(which) {
    var text = which === "all" ? recallAll() : localStorage.getItem("SIM" + which);
    if (text === null)
      return;
    state.text = text;
    processText(text);
  }

  function clearSets(which) {
    for (var i = 1; i <= 5; ++i) {
      if (which === "all" || String(i) === which) {
        localStorage.removeItem("SIM" + i);
        localStorage.removeItem("SIMNAME" + i);
      }
    }
    fillSetLists();
  }

  // The page's operations, for the buttons and for looking at from outside.
  state.reload = reload;
  state.processText = processText;
  state.setLogX = setLogX;
  state.setLogY = setLogY;
  state.toggleDigital = toggleDigital;
  state.toggleDb = toggleDb;
  state.saveSet = saveSet;
  state.recall = recall;
  state.clearSets = clearSets;

  // ---- Start

  $(document).ready(function () {
    $("#chart").on("contextmenu", function (event) { event.preventDefault(); });
    $("#modeButton").click(toggleDigital);
    $("#dbButton").click(toggleDb);
    $("#logXButton").click(function () { setLogX(!state.logX); });
    $("#logYButton").click(function () { setLogY(!state.logY); });
    $("#signalsButton").click(function () { fillSignalList(); showPanel("#signalsPanel"); });
    $("#rangeButton").click(function () { showPanel("#rangePanel"); });
    $("#historyButton").click(function () { fillSetLists(); showPanel("#historyPanel"); });
    $("#refreshButton").click(function () { window.location.reload(); });
    $("#selectAllButton").click(function () { $("#signalList input").prop("checked", true); });
    $("#clearAllButton").click(function () { $("#signalList input").prop("checked", false); });
    $("#applySignalsButton").click(applySignals);
    $("#applyRangeButton").click(applyRange);
    $("#resetRangeButton").click(resetRange);
    $("#saveButton").click(function () { saveSet($("#saveName").val(), Number($("#saveTo").val())); });
    $("#recallFrom").change(function () {
      var which = $(this).val();
      if (which !== "")
        recall(which);
    });
    $("#clearSelectedButton").click(function () {
      var which = $("#recallFrom").val();
      if (which !== "")
        clearSets(which);
    });
    $("#clearAllSetsButton").click(function () { clearSets("all"); window.location.reload(); });
    $("#closeHistoryButton").click(function () { $("#historyPanel").hide(); });
    $("#measure").click(function () { $("#measure").hide(); });
    // The view follows the dialog's size; the chart follows the view.
    $(window).resize(fitChart);
    fillSetLists();

    if (typeof qt !== "undefined" && qt.webChannelTransport) {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        sim = channel.objects.KelvoSim;
        sim.Changed.connect(reload);
        reload();
      });
    } else {
      // Opened outside the program: the data lies beside the page.
      setTimeout(function () {
        $.getJSON("simdata/simdata.json", function (data) {
          fileData = data;
          reload();
        });
      }, 1000);
    }
  });
})();
