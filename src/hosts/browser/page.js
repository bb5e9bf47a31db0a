// The page's side of the browser host: the canvas, the keyboard, touch, gamepads, the sound
// card, fullscreen, the pause, the lines under the game and the replays. The game's host
// (browser_host.cpp) calls the functions below; the page's events call the host's exported
// functions. What the page adds is drawn beside the game's picture, never into it.

mergeInto(LibraryManager.library, {
  vorlixPageAttach: function(host) {
    var page = Module['vorlixPage'] = {host: host, ended: false, image: null, audio: null,
                                       wake: null, volume: 100, muted: false};
    var byId = function(id) { return document.getElementById(id); };
    var canvas = page.canvas = byId('screen');
    var stage = byId('stage');
    var note = byId('note');
    page.context = canvas.getContext('2d', {alpha: false});

    // The program sleeps until the page's next event when it waits for one (a key, a touch,
    // the end of a pause); every event that may matter to it wakes it.
    page.poke = function() {
      if (page.wake) {
        var wake = page.wake;
        page.wake = null;
        Promise.resolve().then(wake);
      }
    };

    Module['vorlixNote'] = page.note = function(text) {
      note.textContent = text;
    };

    // The picture takes the stage, in device pixels, at 4:3.
    function fit() {
      if (page.ended) {
        return;
      }
      var ratio = page.ratio = window.devicePixelRatio || 1;
      _vorlixHostResize(host, Math.max(1, Math.floor(stage.clientWidth * ratio)),
                        Math.max(1, Math.floor(stage.clientHeight * ratio)));
      page.poke();
    }
    page.fit = fit;
    if (window.ResizeObserver) {
      new ResizeObserver(fit).observe(stage);
    }
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);

    page.fullscreen = function() {
      if (document.fullscreenElement) {
        document.exitFullscreen();
      } else if (byId('game').requestFullscreen) {
        byId('game').requestFullscreen().catch(function() {});
      }
    };

    // Sound starts with the player's first key, click or touch, as browsers ask. The card then
    // runs only while there may be something to hear: a quiet second after the last tone it is
    // suspended (the browser's audio thread and the samples asked of the game stop with it),
    // and the next tone, or playing on, wakes it; a key that sounds nothing leaves it resting.
    // Unlike a sound server's card (the window keeps its open through play), a browser's wakes
    // within a few milliseconds, well inside the time its buffers stand behind the game's
    // clock: a tone after a rest starts at its moment on the timeline, as with a card that
    // never rested.
    page.quiet = 0;
    page.wakeSound = function() {
      page.quiet = 0;
      if (page.audio && (page.resting || page.audio.state === 'suspended')) {
        page.resting = false;  // a rest still being taken is undone too
        page.audio.resume();
      }
    };
    page.startSound = function() {
      if (page.audio) {
        if (!page.resting && page.audio.state === 'suspended') {
          page.audio.resume();  // the browser held it back until a key, click or touch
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
          var loud = 0;
          for (var i = 0; i < out.length; i++) {
            loud |= HEAP16[at + i];
            out[i] = HEAP16[at + i] / 32768;
          }
          // Paused, the tones wait on the timeline and the card is silent.
          var waiting = !page.paused && _vorlixHostSoundQueued(host);
          page.quiet = loud || waiting ? 0 : page.quiet + out.length;
          if (page.quiet >= audio.sampleRate && !page.resting) {
            page.resting = true;
            audio.suspend();
          }
        };
        node.connect(audio.destination);
        page.audio = audio;
        page.soundNode = node;
      } catch (e) {
        // No sound card: the game plays silently, with unchanged timing.
      }
    };

    // A key for the host, by the browser's names; returns what the host made of it.
    function send(code, text, flags) {
      if (page.ended) {
        return 0;
      }
      page.startSound();
      var stack = stackSave();
      var outcome = _vorlixHostKey(host, allocateUTF8OnStack(code), allocateUTF8OnStack(text), flags);
      stackRestore(stack);
      page.poke();
      return outcome;
    }
    page.send = send;

    var initials = byId('initials');
    window.addEventListener('keydown', function(event) {
      // Keys held with Ctrl or the system key are the browser's (Ctrl+R, Ctrl+W, ...); the
      // initials' field and the replays' list take their own keys.
      if (page.ended || (event.ctrlKey && !event.getModifierState('AltGraph')) || event.metaKey ||
          (event.target && event.target.tagName === 'INPUT' && event.target.type !== 'range') ||
          document.querySelector('dialog[open]')) {
        return;
      }
      var text = event.key.length === 1 ? event.key : '';
      // The keypad's digits give digits with Num Lock on and move with it off.
      var numLock = /^Numpad/.test(event.code) ? /^[0-9.,]$/.test(event.key) :
                                                  event.getModifierState('NumLock');
      var flags = (numLock ? 1 : 0) | (event.altKey ? 2 : 0) | (event.repeat ? 4 : 0);
      var outcome = send(event.code, text, flags);
      if (outcome & 1) {
        event.preventDefault();
      }
      if (outcome & 2) {
        page.fullscreen();
      }
    });

    // Touch: the controls show once the page is touched; a swipe on the picture steers, a tap
    // is any key where any key will do.
    function touched() {
      if (!document.body.classList.contains('touch')) {
        document.body.classList.add('touch');
        fit();
      }
    }
    var swipe = null;
    canvas.addEventListener('pointerdown', function(event) {
      page.startSound();
      if (event.pointerType !== 'mouse') {
        touched();
        swipe = {x: event.clientX, y: event.clientY, id: event.pointerId};
      }
    });
    canvas.addEventListener('pointerup', function(event) {
      if (!swipe || swipe.id !== event.pointerId || page.ended) {
        swipe = null;
        return;
      }
      var dx = event.clientX - swipe.x;
      var dy = event.clientY - swipe.y;
      swipe = null;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < 20) {
        _vorlixHostTap(host);
        page.poke();
      } else if (Math.abs(dx) > Math.abs(dy)) {
        send(dx > 0 ? 'ArrowRight' : 'ArrowLeft', '', 0);
      } else {
        send(dy > 0 ? 'ArrowDown' : 'ArrowUp', '', 0);
      }
    });
    canvas.addEventListener('pointercancel', function() { swipe = null; });
    document.querySelectorAll('#pad button, #keys button[data-code]').forEach(function(button) {
      button.addEventListener('pointerdown', function(event) {
        event.preventDefault();  // the focus stays where the keys go
        touched();
        send(button.dataset.code, button.dataset.text || '', 0);
      });
      button.addEventListener('click', function(event) {
        if (event.detail === 0) {
          send(button.dataset.code, button.dataset.text || '', 0);  // a keyboard's or a reader's click
        }
      });
    });
    window.addEventListener('touchstart', touched, {passive: true});

    // The initials go in through a real text field, so a phone's keyboard comes up; each change
    // to it is typed into the game, which keeps its own rules (three characters, a beep and
    // the question again).
    var typed = '';
    initials.addEventListener('input', function() {
      var now = initials.value;
      var same = 0;
      while (same < typed.length && same < now.length && typed[same] === now[same]) {
        same++;
      }
      for (var i = same; i < typed.length; i++) {
        send('Backspace', '', 0);
      }
      for (var j = same; j < now.length; j++) {
        send('', now[j], 0);
      }
      typed = now;
    });
    byId('line').addEventListener('submit', function(event) {
      event.preventDefault();
      send('Enter', '\r', 0);
      typed = '';
      initials.value = '';
    });

    // Hidden, or another application took the focus: a game in play pauses.
    document.addEventListener('visibilitychange', function() {
      if (!page.ended && document.hidden) {
        _vorlixHostLeft(host);
      }
    });
    window.addEventListener('blur', function() {
      if (!page.ended) {
        _vorlixHostLeft(host);
      }
    });
    window.addEventListener('pagehide', function() {
      if (!page.ended) {
        _vorlixHostFlushReplay(host);
      }
    });
    var padArrived = function() {
      page.padsSeen = true;
      page.poke();
    };
    var hearPads = function(listen) {
      if (listen !== !!page.padsHeard && !page.padsSeen) {
        page.padsHeard = listen;
        if (listen) {
          window.addEventListener('gamepadconnected', padArrived);
        } else {
          window.removeEventListener('gamepadconnected', padArrived);
        }
      }
    };
    // 0: not at all, 1: all the time, 2: one second in eight (in play, where the polling would
    // otherwise cost more than the game's picture does; a pad plugged in meanwhile is found at
    // a button pressed within such a second).
    page.listenForPads = function(how) {
      clearTimeout(page.padTimer);
      var now = function(listen) {
        hearPads(listen);
        if (how === 2 && !page.padsSeen) {
          page.padTimer = setTimeout(function() { now(!listen); }, listen ? 1000 : 7000);
        }
      };
      now(how !== 0);
    };

    function button(id, action) {
      byId(id).addEventListener('click', function(event) {
        event.currentTarget.blur();  // the keys are the game's again
        action();
      });
    }
    button('fullscreen', page.fullscreen);
    button('pause', function() {
      if (!page.ended) {
        page.startSound();
        _vorlixHostPause(host);
        page.poke();
      }
    });

    // The sound: on and off, and its volume in the window's steps; remembered in the folder.
    var soundButton = byId('sound');
    var volume = byId('volume');
    page.sound = function(percent, muted, keep) {
      page.volume = percent;
      page.muted = muted;
      _vorlixHostVolume(host, percent, muted ? 1 : 0);
      soundButton.textContent = muted ? 'Sound off' : 'Sound on';
      soundButton.setAttribute('aria-pressed', muted ? 'false' : 'true');
      volume.value = percent;
      if (keep && Module['vorlixFiles']) {
        Module['vorlixFiles'].keepSettings('volume = ' + percent + '\nmute = ' + (muted ? 'on' : 'off') + '\n');
      }
    };
    button('sound', function() { page.sound(page.volume, !page.muted, true); });
    volume.addEventListener('change', function() {
      page.sound(Number(volume.value), false, true);
      volume.blur();
    });

    // The replays: the kept runs, to watch, download or share; a replay file to open.
    button('replays-button', function() {
      if (!page.ended) {
        _vorlixHostLeft(host);  // a game in play waits meanwhile
        _vorlixHostFlushReplay(host);
      }
      Module['vorlixReplays'].show();
    });
    byId('open-replay').addEventListener('change', function(event) {
      if (event.target.files[0]) {
        Module['vorlixReplays'].open(event.target.files[0]);
      }
    });
    window.addEventListener('dragover', function(event) { event.preventDefault(); });
    window.addEventListener('drop', function(event) {
      event.preventDefault();
      var file = event.dataTransfer && event.dataTransfer.files[0];
      if (file) {
        Module['vorlixReplays'].open(file);
      }
    });
    // The shared table that serves the page, when one does.
    button('table-button', function() { Module['vorlixTable'].show(); });
    window.addEventListener('hashchange', function() {
      if (/^#replay=/.test(location.hash)) {
        location.reload();
      }
    });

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

  vorlixPageSleep: function(millis) {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = Module['vorlixPage'];
      var timer = 0;
      var woken = false;
      var wake = function() {
        if (!woken) {
          woken = true;
          clearTimeout(timer);
          wakeUp();
        }
      };
      if (millis >= 0) {
        timer = setTimeout(wake, millis);
      } else {
        page.wake = wake;  // until the page's next event
      }
    });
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
      document.getElementById('loading').hidden = true;
      Module['vorlixTable'].start();
      // Once the game is on the screen, the page keeps itself for starting with no network.
      if (navigator.serviceWorker && location.protocol !== 'file:') {
        navigator.serviceWorker.register('sw.js').catch(function() {});
      }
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

  vorlixPageFileOpening: function(path, writing) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['vorlixFiles'].opening(UTF8ToString(path), writing !== 0, wakeUp);
    });
  },

  vorlixPageFileClosed: function(path, written) {
    Module['vorlixFiles'].closed(UTF8ToString(path), written !== 0);
  },

  vorlixPageKeepFile: function(path) {
    Module['vorlixFiles'].keep(UTF8ToString(path));
    Module['vorlixTable'].written(UTF8ToString(path));
  },

  vorlixPageControls: function(controls) {
    var page = Module['vorlixPage'];
    document.body.dataset.controls = controls;
    // Chromium looks at the gamepads 60 times a second, in a process of its own, while a page
    // listens for one to arrive. A pad types no line, so the page listens everywhere else: at
    // the menu and the pages that wait for any key, and now and then in play; once a pad has
    // been seen it is read for as long as the page plays.
    page.listenForPads(controls === 1 ? 1 : controls === 2 ? 2 : 0);
  },

  vorlixPageToneComing: function() {
    Module['vorlixPage'].wakeSound();
  },

  vorlixPageNote: function(text) {
    Module['vorlixPage'].note(UTF8ToString(text));
  },

  vorlixPagePaused: function(paused) {
    var page = Module['vorlixPage'];
    page.paused = paused !== 0;
    if (!page.paused) {
      page.wakeSound();
    }
    page.canvas.style.filter = paused ? 'brightness(45%)' : '';
    document.title = paused ? 'VORLIX - paused' : 'VORLIX';
    document.getElementById('paused').hidden = !paused;
    var pause = document.getElementById('pause');
    pause.textContent = paused ? 'Play on' : 'Pause';
    pause.setAttribute('aria-pressed', paused ? 'true' : 'false');
  },

  vorlixPageEnded: function(status) {
    var page = Module['vorlixPage'];
    page.finalState = UTF8ToString(_vorlixHostState(page.host));
    var state = JSON.parse(page.finalState);
    page.replay = state.replay;
    page.finalPicture = Module['vorlixTest'].picture();
    page.ended = true;
    page.status = status;
    page.listenForPads(0);
    if (page.soundNode) {
      page.soundNode.disconnect();
    }
    if (page.audio) {
      page.audio.close();
    }
    if (state.watching) {
      if (status !== 2) {
        page.note('The replay has ended. ');
      }
      document.getElementById('again').hidden = false;
    } else {
      page.note(status === 0 ? 'The game has ended. Reload the page to play again.' :
                               'The game stopped with an error. Reload the page to play again.');
    }
    document.body.dataset.controls = 3;
  },
});
