// The page's files: the folder the game keeps its files in (the table, the replays) lives in the
// browser's IndexedDB.
// It is read before the game starts and written back after every change to a file in it and
// when the page goes away. A failure is told in the page, beside the game.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var folder = '/vorlix';
  // ready: the folder has been read (or cannot be); the game takes no key before, so it
  // cannot reach the table before the table is there. writing: a write is under way.
  var files = Module['vorlixFiles'] = {kept: 0, failures: 0, loaded: false, ready: false,
                                       writing: false};
  var again = false;

  function note(text) {
    if (Module['vorlixNote']) {
      Module['vorlixNote'](text);
    }
  }

  // Writes the folder back; one write at a time, a change during it is written after it.
  function keep() {
    if (!files.loaded) {
      return;
    }
    if (files.writing) {
      again = true;
      return;
    }
    files.writing = true;
    try {
      FS.syncfs(false, done);
    } catch (e) {
      done(e);
    }
  }
  function done(error) {
    files.writing = false;
    if (error) {
      files.failures++;
      note('The high-score table could not be kept in this browser (' +
           (error.message || error.name || error) + '); it is lost when the page closes.');
    } else {
      files.kept++;
    }
    if (again) {
      again = false;
      keep();
    }
  }
  var pending = false;
  function keepSoon() {
    if (!pending) {
      pending = true;
      setTimeout(function() {
        pending = false;
        keep();
      }, 0);
    }
  }
  Module['vorlixKeepFiles'] = keep;

  // A file of the folder written and closed, or moved into place: the folder is written back.
  var inFolder = function(path) {
    return typeof path === 'string' && path.indexOf(folder + '/') === 0;
  };
  var rename = FS.rename;
  FS.rename = function(from, to) {
    var result = rename.apply(this, arguments);
    if (inFolder(to)) {
      keepSoon();
    }
    return result;
  };
  var close = FS.close;
  FS.close = function(stream) {
    var written = stream && (stream.flags & 3) !== 0 && inFolder(stream.path);
    var result = close.apply(this, arguments);
    if (written) {
      keepSoon();
    }
    return result;
  };

  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    note('This browser keeps no files for the page: the high-score table lasts until it closes.');
    files.ready = true;
    return;
  }
  // The game starts at once and draws its menu while the folder is read.
  FS.syncfs(true, function(error) {
    if (error) {
      // Nothing is written back over a table that could not be read.
      note('The high-score table kept in this browser could not be read (' +
           (error.message || error.name || error) + '); this visit\'s results are not kept.');
    } else {
      files.loaded = true;
    }
    files.ready = true;
  });
});
