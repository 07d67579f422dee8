// Shared by the live pages: follows the server's state and cuts the rankings into views.
"use strict";

// Calls show(status) with the server's state at once and after every change it announces on its
// event stream; where the stream is refused, asks every second instead. show(null) says the
// server cannot be reached for now.
function vzFollow(show) {
  let polling = null;
  async function refresh() {
    try {
      const reply = await fetch("/api/status.json", { cache: "no-store" });
      if (!reply.ok) throw new Error(String(reply.status));
      show(await reply.json());
    } catch (e) {
      show(null);
    }
  }
  function poll() {
    if (polling === null) polling = setInterval(refresh, 1000);
  }
  refresh();
  if (!window.EventSource) return poll();
  const stream = new EventSource("/api/events");
  stream.addEventListener("change", refresh);
  stream.onopen = refresh;
  stream.onerror = function () {
    if (stream.readyState === EventSource.CLOSED) poll();
    else show(null);
  };
}

// The team key of a number as typed: blanks and leading zeros do not count ("007" is crew 7).
function vzTeamKey(text) {
  return text.trim().replace(/^0+/, "") || (text.trim() ? "0" : "");
}

// The rows of one ranking, within one class when className is given (positions counted within
// it, order unchanged): [{pos, team, value}].
function vzRows(status, ranking, className) {
  let members = null;
  if (className && status.classes) {
    const found = status.classes.find(function (c) { return c.name === className; });
    members = new Set(found ? found.teams : []);
  }
  const rows = [];
  for (const row of ranking.rows) {
    if (members && !members.has(row[0])) continue;
    rows.push({ pos: rows.length + 1, team: row[0], value: row[1] });
  }
  return rows;
}

// "HH:MM:SS" of a local time "YYYY-MM-DDTHH:MM:SS".
function vzClock(isoTime) {
  return isoTime && isoTime.length >= 19 ? isoTime.substr(11, 8) : "";
}

function vzElement(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}
