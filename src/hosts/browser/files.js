// The page's files: the folder the game keeps its files in (the table, the replays, the sound's
// setting) lives in the browser's IndexedDB, shared by every tab of the page the way two windows
// share one folder on the desktop. It is read whole before the game takes a key; after that a
// tab stores only the files it changed (the table when it saved it, its own replay), never its
// whole copy. A save of the table holds the folder's lock across tabs (the Web Locks API) while
// it reads the stored table again, writes it and stores it. A failure is told in the page,
// beside the game. A page opened with a replay (#replay=DATA) watches it instead.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var folder = '/vorlix';
  var settings = folder + '/vorlix.conf';
  // ready: the folder has been read (or cannot be); the game takes no key before, so it
  // cannot reach the table before the table is there. writing: stores under way.
  var files = Module['vorlixFiles'] = {kept: 0, failures: 0, loaded: false, ready: false,
                                       writing: 0};
  var names = {};  // the files stored by any tab, as far as this one knows
  var channel = window.BroadcastChannel ? new BroadcastChannel('vorlix-files') : null;
  if (channel) {
    channel.onmessage = function(event) {
      names[event.data] = true;
    };
  }

  // Told under the game; before the game has started (a replay to watch that cannot be read),
  // straight into the line.
  function note(text) {
    if (Module['vorlixNote']) {
      Module['vorlixNote'](text);
    } else {
      document.getElementById('note').textContent = text;
    }
  }
  function message(error) {
    return error && (error.message || error.name) || String(error);
  }
  var inFolder = function(path) {
    return typeof path === 'string' && path.indexOf(folder + '/') === 0;
  };
  var replays = folder + '/replays/';

  // One transaction on the stored folder; `done` hears of its end.
  function transact(mode, work, done) {
    IDBFS.getDB(folder, function(error, db) {
      if (error) {
        return done(error);
      }
      try {
        var transaction = db.transaction([IDBFS.DB_STORE_NAME], mode);
        transaction.oncomplete = function() { done(null); };
        transaction.onabort = transaction.onerror = function(event) {
          event.preventDefault();
          done(transaction.error || 'the browser refused');
        };
        work(transaction.objectStore(IDBFS.DB_STORE_NAME));
      } catch (e) {
        done(e);
      }
    });
  }
  files.transact = transact;

  // Stores `path` as this tab has it now (with the folder it is in); a file gone here goes
  // from the store too. `then` hears when it is stored.
  function keep(path, then) {
    if (!files.loaded || !inFolder(path)) {
      return then && then();
    }
    files.writing++;
    var entries = [];
    var parent = path.substring(0, path.lastIndexOf('/'));
    [parent, path].forEach(function(name) {
      if (name !== folder && FS.analyzePath(name).exists) {
        IDBFS.loadLocalEntry(name, function(error, entry) {
          if (!error) {
            entries.push([name, entry]);
          }
        });
      }
    });
    transact('readwrite', function(store) {
      if (!entries.some(function(e) { return e[0] === path; })) {
        store.delete(path);
      }
      entries.forEach(function(e) {
        store.put(e[1], e[0]);
      });
    }, function(error) {
      files.writing--;
      if (error) {
        files.failures++;
        note('Your results could not be kept in this browser (' + message(error) +
             '); they are lost when the page closes.');
      } else {
        files.kept++;
        if (!names[path] && channel) {
          channel.postMessage(path);
        }
        names[path] = true;
      }
      if (then) {
        then();
      }
    });
  }
  files.keep = keep;

  // Before a file of the folder is opened: the stored one is fetched, so this tab reads what
  // another tab stored; for writing, the folder's lock is taken first and held until closed.
  files.opening = function(path, writing, wake) {
    if (!files.loaded || !inFolder(path)) {
      return wake();
    }
    var fetch = function() {
      var entry = null;
      transact('readonly', function(store) {
        store.get(path).onsuccess = function(event) {
          entry = event.target.result;
        };
      }, function() {
        if (entry && entry.contents) {
          IDBFS.storeLocalEntry(path, entry, function() {});
        }
        wake();
      });
    };
    if (writing && navigator.locks) {
      navigator.locks.request('vorlix-folder', function() {
        return new Promise(function(release) {
          files.release = release;
          fetch();
        });
      }).catch(function() {
        files.release = null;
        fetch();
      });
    } else {
      fetch();
    }
  };
  files.closed = function(path, written) {
    var release = files.release;
    files.release = null;
    var letGo = function() {
      if (release) {
        release();
      }
    };
    if (written) {
      keep(path, letGo);
    } else {
      letGo();
    }
  };
  files.keepSettings = function(text) {
    if (files.ready) {
      FS.writeFile(settings, text);
      keep(settings);
    }
  };

  // The replays' files change in the tab that writes them: a name taken by another tab is not
  // taken again, and a run that goes (the oldest beyond the newest hundred) goes from the
  // store too, as does the old name of a run renamed for its personal high.
  var others = {};  // stand-ins here for other tabs' runs, never stored
  var open = FS.open;
  FS.open = function(path, flags) {
    if (typeof path === 'string' && path.indexOf(replays) === 0 && (flags & 0xC0) === 0xC0 &&
        names[path] && !FS.analyzePath(path).exists) {
      FS.writeFile(path, '');  // another tab's run: this one takes the next name
      others[path] = true;
    }
    return open.apply(this, arguments);
  };
  // A file synced to disk would have the browser write the tab's whole copy over the stored
  // folder; each change is stored by itself instead.
  var syncfs = IDBFS.syncfs;
  IDBFS.syncfs = function(mount, populate, callback) {
    return populate ? syncfs.apply(this, arguments) : callback(null);
  };
  var rename = FS.rename;
  FS.rename = function(from, to) {
    var result = rename.apply(this, arguments);
    if (from.indexOf(replays) === 0) {
      keep(from);
      keep(to);
    }
    return result;
  };
  var unlink = FS.unlink;
  FS.unlink = function(path) {
    var result = unlink.apply(this, arguments);
    if (path.indexOf(replays) === 0 && !others[path]) {
      keep(path);
    }
    return result;
  };

  function loaded() {
    files.ready = true;
    var page = Module['vorlixPage'];
    try {
      var text = FS.readFile(settings, {encoding: 'utf8'});
      var volume = /^volume = (\d+)$/m.exec(text);
      page.sound(volume ? Math.min(100, Number(volume[1])) : 100, /^mute = on$/m.test(text), false);
    } catch (e) {
      // no settings yet
    }
    if (page) {
      page.poke();
    }
  }

  // A replay to watch: the page's address carries it, deflated and in base64url, or names a
  // run of the shared table that served the page (?watch=RUN).
  var watch = function(text) {
    addRunDependency('replay');
    text.then(function(text) {
      FS.mkdir('/watch');
      FS.writeFile('/watch.replay', text);
    }, function(error) {
      note('This replay link cannot be read (' + message(error) + ').');
    }).then(function() {
      removeRunDependency('replay');
    });
  };
  var shared = /^#replay=([A-Za-z0-9_-]+)$/.exec(location.hash);
  var tableRun = /^\?(?:.*&)?watch=([A-Za-z0-9_-]+)(?:&|$)/.exec(location.search);
  if (shared) {
    watch(Module['vorlixReplays'].decode(shared[1]));
  } else if (tableRun) {
    watch(Module['vorlixTable'].run(tableRun[1]));
  }

  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    note('This browser keeps no files for the page: your results last until it closes.');
    files.ready = true;
    return;
  }
  // The game starts at once and draws its menu while the folder is read.
  FS.syncfs(true, function(error) {
    if (error) {
      // Nothing is written back over a folder that could not be read.
      note('The files kept in this browser could not be read (' + message(error) +
           '); this visit\'s results are not kept.');
    } else {
      files.loaded = true;
      FS.readdir(folder).concat(FS.analyzePath(replays).exists ? FS.readdir(replays).map(function(n) {
        return 'replays/' + n;
      }) : []).forEach(function(name) {
        names[folder + '/' + name] = true;
      });
    }
    loaded();
  });
});

// The replays of the runs kept in this browser: a list with each run's date, player and best
// score, to watch, download or share as a link; and a replay file to open.
Module['vorlixReplays'] = (function() {
  var base64url = function(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  var through = function(bytes, stream) {
    return new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer().then(
        function(buffer) { return new Uint8Array(buffer); });
  };
  var replays = {
    // The link that opens the page watching `text`.
    link: function(text) {
      return through(new TextEncoder().encode(text), new CompressionStream('deflate-raw')).then(
          function(bytes) {
            return location.href.replace(/#.*$/, '') + '#replay=' + base64url(bytes);
          });
    },
    decode: function(data) {
      var text = atob(data.replace(/-/g, '+').replace(/_/g, '/'));
      var bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; i++) {
        bytes[i] = text.charCodeAt(i);
      }
      return through(bytes, new DecompressionStream('deflate-raw')).then(function(out) {
        return new TextDecoder().decode(out);
      });
    },
    // What the list says of a run: its date, its player and its best score; none for a run
    // that no key reached.
    summary: function(name, text) {
      if (!/\n\d+ key /.test(text)) {
        return null;
      }
      var date = /(\d{4}-\d\d-\d\d)_(\d\d)-(\d\d)-(\d\d)/.exec(name);
      var run = {name: name, text: text, date: date ? date[1] + ' ' + date[2] + ':' + date[3] + ':' + date[4] : name,
                 initials: '', best: null, high: /-high\.replay$/.test(name)};
      var ended = /^# game \d+ ended at \d+: (.{3}) score (-?\d+)/gm;
      for (var game; (game = ended.exec(text));) {
        run.initials = game[1];
        run.best = run.best === null ? Number(game[2]) : Math.max(run.best, Number(game[2]));
      }
      return run;
    },
    // The runs stored by every tab, newest first.
    list: function() {
      return new Promise(function(resolve, reject) {
        var runs = [];
        var files = Module['vorlixFiles'];
        if (!files || !files.loaded) {
          return resolve(runs);
        }
        files.transact('readonly', function(store) {
          store.openCursor(IDBKeyRange.bound('/vorlix/replays/', '/vorlix/replays/\uffff')).onsuccess =
              function(event) {
                var cursor = event.target.result;
                if (!cursor) {
                  return;
                }
                if (cursor.value.contents && /\.replay$/.test(cursor.key)) {
                  var run = replays.summary(cursor.key.substring(16),
                                            new TextDecoder().decode(cursor.value.contents));
                  if (run) {
                    runs.push(run);
                  }
                }
                cursor.continue();
              };
        }, function(error) {
          return error ? reject(error) : resolve(runs.sort(function(a, b) {
            return a.name < b.name ? 1 : -1;
          }));
        });
      });
    },
    watch: function(text) {
      return replays.link(text).then(function(link) {
        location.href = link;
      });
    },
    open: function(file) {
      file.text().then(replays.watch);
    },
    show: function() {
      var dialog = document.getElementById('replays');
      var body = document.getElementById('runs');
      body.textContent = 'Reading the runs...';
      if (!dialog.open) {
        dialog.showModal();
      }
      replays.list().then(function(runs) {
        body.textContent = runs.length ? '' : 'No runs kept yet.';
        runs.forEach(function(run) {
          var row = body.insertRow();
          [run.date, run.initials || '-', run.best === null ? '-' : run.best + (run.high ? ' (high)' : '')]
              .forEach(function(text) { row.insertCell().textContent = text; });
          var actions = row.insertCell();
          var add = function(label, make) {
            var a = document.createElement('a');
            a.textContent = label;
            a.href = '#';
            actions.appendChild(a);
            actions.appendChild(document.createTextNode(' '));
            make(a);
          };
          add('Watch', function(a) {
            a.onclick = function(event) {
              event.preventDefault();
              replays.watch(run.text);
            };
          });
          add('Download', function(a) {
            a.href = URL.createObjectURL(new Blob([run.text], {type: 'text/plain'}));
            a.download = run.name;
          });
          add('Link', function(a) {
            replays.link(run.text).then(function(link) {
              a.href = link;
            });
          });
        });
      }, function(error) {
        body.textContent = 'The runs could not be read (' + (error.message || error) + ').';
      });
    },
  };
  return replays;
})();

// The shared table, when the page is served by one (vorlix-server --web): after every game that
// ends, the run's replay so far goes to the table on the page's own origin, and its answer is
// told in the line under the game. A run the table did not take yet (not reached, or busy) is
// kept in the browser and sent once at the next start. Served by a plain web server, the page
// asks once, hears 404, and then neither sends nor keeps anything.
Module['vorlixTable'] = (function() {
  var unsentKey = 'vorlix-shared-table-unsent';
  var table = {served: null, waiting: {}, ended: {}, initials: ''};
  var note = function(text) {
    if (Module['vorlixNote']) {
      Module['vorlixNote'](text);
    }
  };
  var unsent = function() {
    try {
      return JSON.parse(localStorage.getItem(unsentKey) || '{}') || {};
    } catch (e) {
      return {};
    }
  };
  var keepUnsent = function(runs) {
    try {
      if (Object.keys(runs).length) {
        localStorage.setItem(unsentKey, JSON.stringify(runs));
      } else {
        localStorage.removeItem(unsentKey);
      }
    } catch (e) {
      // no storage: the run is lost with the page, as its replay would be
    }
  };
  // The table's answer as the line under the game tells it; `later` when it is worth sending
  // again (not reached, or the table busy).
  var answer = function(response) {
    return response.text().then(function(body) {
      var json = null;
      try {
        json = JSON.parse(body);
      } catch (e) {
        // not the table's JSON
      }
      if (response.ok && json && Array.isArray(json.games)) {
        var last = null;
        json.games.forEach(function(g) {
          if (!last || g.game > last.game) {
            last = g;
          }
        });
        return {later: false, notice: last ? 'shared table: rank ' + last.rank : 'shared table: sent'};
      }
      var reason = json && json.error ? json.error : 'HTTP ' + response.status;
      if (response.status >= 500 || response.status === 429) {
        return {later: true, notice: 'shared table: not reached (' + reason + '), sent later'};
      }
      return {later: false, notice: 'shared table: refused: ' + reason};
    });
  };
  var send = function(path, text) {
    return fetch('api/runs', {method: 'POST', headers: {'Content-Type': 'text/plain'}, body: text})
        .then(answer, function(error) {
          return {later: true,
                  notice: 'shared table: not reached (' + (error.message || error) + '), sent later'};
        })
        .then(function(told) {
          var runs = unsent();
          if (told.later) {
            runs[path] = text;
          } else if (runs[path] === text) {
            delete runs[path];
          }
          keepUnsent(runs);
          note(told.notice);
          return told;
        });
  };
  // Once the game is on the screen: is a table serving the page?
  table.start = function() {
    if (table.served !== null || location.protocol === 'file:') {
      return;
    }
    table.served = false;
    fetch('api/table?limit=1').then(function(response) {
      return response.ok ? response.json() : null;
    }).then(function(json) {
      if (!json || !Array.isArray(json.table)) {
        return;
      }
      table.served = true;
      document.getElementById('table-control').hidden = false;
      var runs = unsent();
      var waiting = table.waiting;
      table.waiting = {};
      Object.keys(runs).forEach(function(path) {
        if (!(path in waiting)) {
          send(path, runs[path]);
        }
      });
      Object.keys(waiting).forEach(function(path) {
        send(path, waiting[path]);
      });
    }).catch(function() {
      table.served = false;
    });
  };
  // The replay at `path` was written: a game that ended since the last look sends the run.
  table.written = function(path) {
    if (table.served === false || !/^\/vorlix\/replays\/.*\.replay$/.test(path)) {
      return;
    }
    var text;
    try {
      text = FS.readFile(path, {encoding: 'utf8'});
    } catch (e) {
      return;
    }
    var ended = text.match(/^# game \d+ ended at \d+: .{3} /gm) || [];
    if (ended.length <= (table.ended[path] || 0)) {
      return;
    }
    table.ended[path] = ended.length;
    table.initials = ended[ended.length - 1].replace(/^.*: (.{3}) $/, '$1');
    if (table.served) {
      send(path, text);
    } else {
      table.waiting[path] = text;
    }
  };
  // A run of the table, to watch.
  table.run = function(id) {
    return fetch('api/runs/' + encodeURIComponent(id)).then(function(response) {
      if (!response.ok) {
        throw new Error('the shared table has no run ' + id + ' (HTTP ' + response.status + ')');
      }
      return response.text();
    });
  };
  // The ten best, the player's own initials marked.
  table.show = function() {
    var dialog = document.getElementById('table');
    var body = document.getElementById('table-rows');
    body.textContent = 'Reading the table...';
    if (!dialog.open) {
      dialog.showModal();
    }
    fetch('api/table?limit=10').then(function(response) {
      if (!response.ok) {
        throw new Error('HTTP ' + response.status);
      }
      return response.json();
    }).then(function(json) {
      body.textContent = json.table.length ? '' : 'No games on the table yet.';
      json.table.forEach(function(row) {
        var line = body.insertRow();
        var own = table.initials !== '' && row.initials === table.initials;
        if (own) {
          line.className = 'own';
        }
        [row.rank, row.initials + (own ? ' (you)' : ''), row.score, row.level, row.date.replace('T', ' ').replace('Z', '')]
            .forEach(function(text) { line.insertCell().textContent = text; });
        var a = document.createElement('a');
        a.textContent = 'Watch';
        a.href = '?watch=' + encodeURIComponent(row.run) + '&game=' + row.game;
        line.insertCell().appendChild(a);
      });
    }, function(error) {
      body.textContent = 'The shared table could not be read (' + (error.message || error) + ').';
    });
  };
  return table;
})();
