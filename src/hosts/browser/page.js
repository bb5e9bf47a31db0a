// The page's side of the browser host: the canvas, the keyboard, gamepads, the sound card,
// fullscreen, the pause and the line under the game. The game's host (browser_host.cpp) calls
// the functions below; the page's events call the host's exported functions.

mergeInto(LibraryManager.library, {
  vorlixPageAttach: function(host) {
    var page = Module['vorlixPage'] = {host: host, ended: false, image: null, audio: null};
    var canvas = page.canvas = document.getElementById('screen');
    var help = document.getElementById('help');
    var note = document.getElementById('note');
    var game = document.getElementById('game');
    page.context = canvas.getContext('2d', {alpha: false});
    page.helpText = help ? help.innerHTML : '';

    Module['vorlixNote'] = page.note = function(text) {
      if (note) {
        note.textContent = text;
        note.hidden = !text;
      }
    };

    // The area the picture may take: the window (or the screen, in fullscreen) less the line
    // under it, in device pixels.
    function fit() {
      if (page.ended) {
        return;
      }
      var ratio = window.devicePixelRatio || 1;
      page.ratio = ratio;
      var below = document.fullscreenElement ? 0 : (help ? help.offsetHeight : 0) +
          (note && !note.hidden ? note.offsetHeight : 0);
      var width = Math.max(1, Math.floor(window.innerWidth * ratio));
      var height = Math.max(1, Math.floor((window.innerHeight - below) * ratio));
      _vorlixHostResize(host, width, height);
    }
    page.fit = fit;

    page.fullscreen = function() {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (game.requestFullscreen) {
        game.requestFullscreen().catch(function() {});
      }
    };

    // Sound starts with the player's first key or click, as browsers ask.
    page.startSound = function() {
      if (page.audio) {
        if (page.audio.state === 'suspended') {
          page.audio.resume();
        }
        return;
      }
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        return;
      }
      try {
        var audio = new Context();
        var samples = 1024;
        var node = audio.createScriptProcessor(samples, 0, 1);
        _vorlixHostSoundStart(host, audio.sampleRate, samples);
        node.onaudioprocess = function(event) {
          var out = event.outputBuffer.getChannelData(0);
          if (page.ended) {
            out.fill(0);
            return;
          }
          var at = _vorlixHostSound(host, out.length) >> 1;
          for (var i = 0; i < out.length; i++) {
            out[i] = HEAP16[at + i] / 32768;
          }
        };
        node.connect(audio.destination);
        page.audio = audio;
        page.soundNode = node;
      } catch (e) {
        // No sound card: the game plays silently, with unchanged timing.
      }
    };

    window.addEventListener('keydown', function(event) {
      if (page.ended) {
        return;
      }
      // Keys held with Ctrl or the system key are the browser's (Ctrl+R, Ctrl+W, ...).
      if ((event.ctrlKey && !event.getModifierState('AltGraph')) || event.metaKey) {
        return;
      }
      page.startSound();
      var text = event.key.length === 1 ? event.key : '';
      // The keypad's digits give digits with Num Lock on and move with it off.
      var numLock = /^Numpad/.test(event.code) ? /^[0-9.,]$/.test(event.key) :
                                                  event.getModifierState('NumLock');
      var flags = (numLock ? 1 : 0) | (event.altKey ? 2 : 0) | (event.repeat ? 4 : 0);
      var stack = stackSave();
      var outcome = _vorlixHostKey(host, allocateUTF8OnStack(event.code),
                                     allocateUTF8OnStack(text), flags);
      stackRestore(stack);
      if (outcome & 1) {
        event.preventDefault();
      }
      if (outcome & 2) {
        page.fullscreen();
      }
    });
    canvas.addEventListener('click', function() {
      if (!page.ended) {
        page.startSound();
      }
    });
    document.addEventListener('visibilitychange', function() {
      if (!page.ended) {
        _vorlixHostVisibility(host, document.hidden ? 1 : 0);
      }
    });
    window.addEventListener('pagehide', function() {
      if (!page.ended) {
        _vorlixHostFlushReplay(host);
      }
      if (Module['vorlixKeepFiles']) {
        Module['vorlixKeepFiles']();
      }
    });
    // The newest replay, written up to now, as a file to download.
    var replayLink = document.getElementById('replay');
    if (replayLink) {
      replayLink.addEventListener('click', function(event) {
        replayLink.blur();  // the keys are the game's again
        var path = page.ended ? page.replay : UTF8ToString(_vorlixHostFlushReplay(host));
        if (!path || !FS.analyzePath(path).exists) {
          event.preventDefault();
          return;
        }
        if (replayLink.href.indexOf('blob:') === 0) {
          URL.revokeObjectURL(replayLink.href);
        }
        replayLink.href = URL.createObjectURL(new Blob([FS.readFile(path)], {type: 'text/plain'}));
        replayLink.download = path.substring(path.lastIndexOf('/') + 1);
      });
    }
    window.addEventListener('gamepadconnected', function() {
      page.padsSeen = true;
    });
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    var fullscreenButton = document.getElementById('fullscreen');
    if (fullscreenButton) {
      fullscreenButton.addEventListener('click', function(event) {
        event.currentTarget.blur();
        page.fullscreen();
      });
    }
    var pauseButton = document.getElementById('pause');
    if (pauseButton) {
      pauseButton.addEventListener('click', function(event) {
        event.currentTarget.blur();
        if (!page.ended) {
          page.startSound();
          _vorlixHostPause(host);
        }
      });
    }

    // For the page's tests: the host's and the game's state, and the picture last drawn.
    Module['vorlixTest'] = {
      state: function() {
        return JSON.parse(page.ended ? page.finalState : UTF8ToString(_vorlixHostState(host)));
      },
      picture: function() {
        if (page.ended) {
          return page.finalPicture;
        }
        var width = _vorlixHostPictureWidth(host);
        var at = _vorlixHostPicture(host);
        var bytes = HEAPU8.subarray(at, at + width * 200 * 3);
        var text = '';
        for (var i = 0; i < bytes.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return {width: width, height: 200, rgb: btoa(text)};
      },
    };
    fit();
  },

  vorlixPageCanvas: function(width, height) {
    var page = Module['vorlixPage'];
    page.canvas.width = width;
    page.canvas.height = height;
    page.canvas.style.width = (width / page.ratio) + 'px';
    page.canvas.style.height = (height / page.ratio) + 'px';
    page.image = null;
  },

  vorlixPageDraw: function(pixels, width, height, x, y, w, h) {
    var page = Module['vorlixPage'];
    // The canvas takes the pixels straight from the program's memory.
    if (!page.image || page.imageAt !== pixels || page.imageMemory !== HEAPU8.buffer ||
        page.image.width !== width || page.image.height !== height) {
      page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4),
                                 width, height);
      page.imageAt = pixels;
      page.imageMemory = HEAPU8.buffer;
    }
    page.context.putImageData(page.image, 0, 0, x, y, w, h);
    if (!page.firstFrameAt) {
      page.firstFrameAt = performance.now();  // since the navigation began
    }
  },

  vorlixPageFilesReady: function() {
    var files = Module['vorlixFiles'];
    return !files || files.ready ? 1 : 0;
  },

  vorlixPageReadPads: function(readings, most) {
    // Browsers show a gamepad only once it has been used; until then there is nothing to read.
    var page = Module['vorlixPage'];
    if (!page.padsSeen || !navigator.getGamepads) {
      return 0;
    }
    var pads = navigator.getGamepads();
    var count = 0;
    for (var i = 0; i < pads.length && count < most; i++) {
      var pad = pads[i];
      if (!pad || !pad.connected) {
        continue;
      }
      var buttons = 0;
      for (var b = 0; b < pad.buttons.length && b < 32; b++) {
        if (pad.buttons[b].pressed) {
          buttons |= 1 << b;
        }
      }
      var at = (readings >> 2) + count * 4;
      HEAP32[at] = pad.index;
      HEAP32[at + 1] = buttons;
      HEAP32[at + 2] = Math.round((pad.axes[0] || 0) * 10000);
      HEAP32[at + 3] = Math.round((pad.axes[1] || 0) * 10000);
      count++;
    }
    return count;
  },

  vorlixPageKeepFiles: function() {
    if (Module['vorlixKeepFiles']) {
      Module['vorlixKeepFiles']();
    }
  },

  vorlixPageNote: function(text) {
    Module['vorlixPage'].note(UTF8ToString(text));
  },

  vorlixPagePaused: function(paused) {
    var page = Module['vorlixPage'];
    page.canvas.style.filter = paused ? 'brightness(45%)' : '';
    document.title = paused ? 'VORLIX - paused' : 'VORLIX';
    var help = document.getElementById('help');
    var state = document.getElementById('paused');
    if (state) {
      state.hidden = !paused;
    }
    if (help) {
      help.classList.toggle('paused', !!paused);
    }
  },

  vorlixPageEnded: function(status) {
    var page = Module['vorlixPage'];
    page.finalState = UTF8ToString(_vorlixHostState(page.host));
    page.replay = JSON.parse(page.finalState).replay;
    page.finalPicture = Module['vorlixTest'].picture();
    page.ended = true;
    page.status = status;
    if (page.soundNode) {
      page.soundNode.disconnect();
    }
    if (page.audio) {
      page.audio.close();
    }
    page.note(status === 0 ? 'The game has ended. Reload the page to play again.' :
                             'The game stopped with an error. Reload the page to play again.');
    if (Module['vorlixKeepFiles']) {
      Module['vorlixKeepFiles']();
    }
  },
});
