// The page's sound (app/web_audio.cpp), built into railhop.js after page.js: the program mixes
// blocks of 16-bit stereo frames by the game's clock and hands each to audioBlock; the page
// queues them for Web Audio, which plays them through an audio worklet, or a script processor
// where the browser offers no worklet (an address that is not https or localhost).
//
// Browsers let a page make sound only from a touch, a click or a key, so the audio context is
// made on the first of them; blocks before that are dropped. While the game is paused or the
// page hidden the program suspends the sound and the queue is emptied: what comes after the
// resume plays at once. Without Web Audio the game plays silent, with one line on the console.
//
// What the sound is doing is on railhopPage.audio, for tests.
(function (page) {
  var sound = {
    state: 'locked',  // locked (no touch yet), unavailable, then the context's: running, suspended, ...
    path: null,       // worklet or script-processor
    played: 0,        // frames the device has taken from the queue
    audible: 0,       // of them, frames that were not silence
    underruns: 0,     // times the queue ran dry while playing
    dropped: 0,       // frames that came while the queue was full
  };
  // The queue plays once it holds this many blocks (a few of the game's frames) and holds at
  // most this many; a block beyond that is dropped, which bounds the delay.
  var primeBlocks = 8;
  var capacityBlocks = 24;
  var Context = window.AudioContext || window.webkitAudioContext;
  var sampleRate = 0;
  var blockFrames = 0;
  var context = null;
  var feed = null;         // takes a block: the worklet's port, or the script processor's queue
  var clearFeed = null;
  var suspended = false;   // the program's wish
  var spare = [];          // blocks handed back by the device, to be filled again
  var gestures = ['touchend', 'mousedown', 'keydown', 'click', 'pointerup'];

  // Stereo 16-bit blocks on their way to the device, drained at the device's rate. It plays once
  // `prime` frames wait, and again after it ran dry, so the bursts of blocks that each game frame
  // mixes play without gaps. `step` is mixer frames per device frame: 1, unless the device would
  // not run at the mixer's rate and the queue resamples. Spent blocks collect in `spent`.
  // Self-contained: the worklet's module is made from its source.
  function FrameQueue(prime, capacity, step) {
    var blocks = [];
    var queued = 0;   // frames in the blocks, less those read of the first
    var at = 0;       // frames read of the first block (fractional while resampling)
    var primed = false;
    var q = { played: 0, audible: 0, underruns: 0, dropped: 0, spent: [] };
    q.push = function (block) {
      var frames = block.length / 2;
      if (queued + frames > capacity) {
        q.dropped += frames;
        q.spent.push(block);
        return;
      }
      blocks.push(block);
      queued += frames;
    };
    q.clear = function () {
      while (blocks.length) q.spent.push(blocks.shift());
      queued = 0;
      at = 0;
      primed = false;
    };
    q.pull = function (left, right) {
      var n = left.length;
      var i = 0;
      if (primed || queued >= prime) {
        primed = true;
        for (; i < n && blocks.length; ++i) {
          var block = blocks[0];
          var k = Math.floor(at);
          var f = at - k;
          var next = 2 * k + 2 < block.length ? block : blocks[1];
          var j = next === block ? 2 * k + 2 : 0;
          var l = block[2 * k], r = block[2 * k + 1];
          if (f > 0 && next) {
            l += (next[j] - l) * f;
            r += (next[j + 1] - r) * f;
          }
          left[i] = l / 32768;
          right[i] = r / 32768;
          if (l !== 0 || r !== 0) ++q.audible;
          at += step;
          queued -= step;
          while (blocks.length && at >= blocks[0].length / 2) {
            at -= blocks[0].length / 2;
            q.spent.push(blocks.shift());
          }
        }
        if (i < n) {
          primed = false;
          ++q.underruns;
          queued = 0;
          at = 0;
        }
      }
      q.played += i;
      for (; i < n; ++i) left[i] = right[i] = 0;
    };
    return q;
  }

  // The worklet's side: a queue fed through its port, reporting back a few times a second with
  // its counts and the blocks it is done with.
  function workletMain() {
    class RailhopFeed extends AudioWorkletProcessor {
      constructor(options) {
        super();
        var o = options.processorOptions;
        this.queue = FrameQueue(o.prime, o.capacity, o.step);
        this.sinceReport = 0;
        this.reportFrames = o.reportFrames;
        var queue = this.queue;
        this.port.onmessage = function (e) {
          if (e.data === 'clear') queue.clear();
          else queue.push(e.data);
        };
      }
      process(inputs, outputs) {
        var out = outputs[0];
        this.queue.pull(out[0], out[1] || out[0]);
        this.sinceReport += out[0].length;
        if (this.sinceReport >= this.reportFrames) {
          this.sinceReport = 0;
          var q = this.queue;
          var spent = q.spent;
          q.spent = [];
          this.port.postMessage({ played: q.played, audible: q.audible, underruns: q.underruns, dropped: q.dropped, spent: spent },
            spent.map(function (b) { return b.buffer; }));
        }
        return true;
      }
    }
    registerProcessor('railhop-feed', RailhopFeed);
  }

  // One line on the console once the sound plays: the rate, the way, and the delay of the queue.
  function announce() {
    var ms = function (seconds) { return (1000 * seconds).toFixed(1) + ' ms'; };
    var device = context.baseLatency ? ' + the device\'s ' + ms(context.baseLatency) : '';
    console.log('sound: ' + context.sampleRate + ' Hz through the ' + sound.path.replace('-', ' ') + ', ' +
      ms(primeBlocks * blockFrames / sampleRate) + ' queued before it plays' + device);
  }

  function report(counts) {
    sound.played = counts.played;
    sound.audible = counts.audible;
    sound.underruns = counts.underruns;
    sound.dropped = counts.dropped;
  }

  function throughWorklet(step) {
    var source = FrameQueue.toString() + '\n(' + workletMain.toString() + ')();\n';
    var url = URL.createObjectURL(new Blob([source], { type: 'application/javascript' }));
    return context.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      var node = new AudioWorkletNode(context, 'railhop-feed', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: {
          prime: primeBlocks * blockFrames, capacity: capacityBlocks * blockFrames, step: step,
          reportFrames: Math.round(context.sampleRate / 10),
        },
      });
      node.port.onmessage = function (e) {
        report(e.data);
        Array.prototype.push.apply(spare, e.data.spent);
      };
      node.connect(context.destination);
      feed = function (block) { node.port.postMessage(block, [block.buffer]); };
      clearFeed = function () { node.port.postMessage('clear'); };
      sound.path = 'worklet';
      announce();
    });
  }

  function throughScriptProcessor(step) {
    var queue = FrameQueue(primeBlocks * blockFrames, capacityBlocks * blockFrames, step);
    var node = context.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = function (e) {
      queue.pull(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
      report(queue);
      Array.prototype.push.apply(spare, queue.spent);
      queue.spent = [];
    };
    node.connect(context.destination);
    feed = queue.push;
    clearFeed = queue.clear;
    sound.path = 'script-processor';
    announce();
  }

  function start() {
    try {
      context = new Context({ sampleRate: sampleRate, latencyHint: 'interactive' });
    } catch (e) {
      // An older browser takes no options: the queue resamples to its own rate.
      try {
        context = new Context();
      } catch (e2) {
        console.log('sound: the browser gave no audio context (' + e2 + '); the game plays silent');
        sound.state = 'unavailable';
        stopListening();
        return;
      }
    }
    sound.state = context.state;
    // A change may cross the program's wish (a resume asked while a suspend was under way).
    context.onstatechange = function () {
      sound.state = context.state;
      follow();
    };
    // Older iPhones let a page sound only once a sound was started in the touch itself.
    var blank = context.createBufferSource();
    blank.buffer = context.createBuffer(1, 1, context.sampleRate);
    blank.connect(context.destination);
    blank.start(0);
    var step = sampleRate / context.sampleRate;
    var withoutWorklet = function (why) {
      console.log('sound: ' + why + '; playing through a script processor');
      throughScriptProcessor(step);
    };
    if (context.audioWorklet && window.AudioWorkletNode) {
      throughWorklet(step).catch(function (e) { withoutWorklet('the audio worklet did not load (' + e + ')'); });
    } else {
      withoutWorklet('no audio worklet on this page');
    }
    follow();
  }

  // The context runs exactly while the program wants sound; a browser that refused to resume
  // outside a touch is asked again on the next one.
  function follow() {
    if (!context) return;
    var asked = suspended ? (context.state === 'running' ? context.suspend() : null)
                          : (context.state !== 'running' ? context.resume() : null);
    if (asked && asked.catch) asked.catch(function () {});
  }

  function onGesture() {
    if (!context) start();
    else if (!suspended) follow();
  }
  function stopListening() {
    gestures.forEach(function (g) { document.removeEventListener(g, onGesture, true); });
  }

  // ---- The program's side ------------------------------------------------------------------

  page.audioOpen = function (rate, frames) {
    if (!Context) {
      console.log('sound: this browser has no Web Audio; the game plays silent');
      sound.state = 'unavailable';
      return false;
    }
    sampleRate = rate;
    blockFrames = frames;
    gestures.forEach(function (g) { document.addEventListener(g, onGesture, true); });
    return true;
  };

  page.audioBlock = function (samples) {
    if (!feed || suspended) return;
    var block = spare.pop();
    if (!block || block.length !== samples.length) block = new Int16Array(samples.length);
    block.set(samples);
    feed(block);
  };

  page.audioSuspended = function (on) {
    suspended = on;
    // What was queued belongs to the moment before: the resume starts from new blocks.
    if (on && clearFeed) clearFeed();
    follow();
  };

  // For tests: the mix of a run without a window, as the bytes of the WAV file it wrote
  // (?headless&audio-out=PATH), once it has ended; otherwise null.
  page.audioMix = function () {
    var args = Module.arguments;
    var out = args.indexOf('--audio-out');
    if (out < 0 || args.indexOf('--headless') < 0 || page.state !== 'ended') return null;
    return FS.readFile(args[out + 1]);
  };

  page.audio = sound;
  page.audioQueue = FrameQueue;  // for tests
})(railhopPage);
