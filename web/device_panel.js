// The device panel, over Web MIDI: program dumps received from the device
// are shown as a dropped file would be (several as a bank), and the program
// shown, as edited, or its whole bank goes back to it, paced as the cable
// needs (midi_transfer.js).
import { DumpCapture, cableMs, findProgramDumps, kMaxBankBytes, msLeft } from './midi_transfer.js';

// A receive ends once no byte of a dump has come for this long after one
// began: a bank's dumps follow each other more closely.
const kQuietMs = 2000;
// A message goes to the browser this long before it may leave, stamped with
// that time, so that it leaves on time.
const kLeadMs = 20;

const byId = (id) => document.getElementById(id);
const plural = (count, what) => `${count.toLocaleString('en')} ${what}${count === 1 ? '' : 's'}`;

// `load(file)` shows a File as if it had been dropped; `programToSend()` is
// the program shown ({file, index, edited, editedBank}: its dump file, its
// place in a bank or null, the edited file's bytes or null, and a function
// that resolves to the bank's bytes with every program's kept changes), or
// null.
export function startDevicePanel({ load, programToSend }) {
  const ui = {};
  for (const id of ['note', 'no-midi', 'refused', 'refusal', 'ports', 'input', 'output', 'receive',
                    'send', 'whole-bank', 'stop', 'progress', 'status']) ui[id] = byId(`device-${id}`);
  let access = null;
  // The receive or send under way: {port, stop(how)}.
  let transfer = null;

  function say(text, failed = false) {
    ui.status.textContent = text;
    ui.status.classList.toggle('failed', failed);
  }

  function showState() {
    const isBusy = transfer !== null;
    ui.receive.disabled = isBusy || !ui.input.value;
    ui.send.disabled = isBusy || !ui.output.value;
    ui.stop.hidden = ui.progress.hidden = !isBusy;
    ui.input.disabled = ui.output.disabled = isBusy;
  }

  function listPorts() {
    for (const [select, ports] of [[ui.input, access.inputs], [ui.output, access.outputs]]) {
      const previous = select.value;
      const connected = [...ports.values()].filter((port) => port.state !== 'disconnected');
      select.replaceChildren(...(connected.length ? connected.map((port) => new Option(port.name, port.id))
                                                  : [new Option('none connected', '')]));
      if (connected.some((port) => port.id === previous)) select.value = previous;
    }
    showState();
  }

  async function receive() {
    const port = access.inputs.get(ui.input.value);
    const capture = new DumpCapture();
    let quiet = null;
    const ended = new Promise((resolve) => {
      transfer = { port, stop: resolve };
      port.onmidimessage = ({ data }) => {
        if (capture.take(data)) {
          clearTimeout(quiet);
          quiet = setTimeout(resolve, kQuietMs);
        }
        if (capture.isFull) resolve();
      };
    });
    showState();
    ui.progress.removeAttribute('value');
    const update = () => say(capture.count || quiet
      ? `Receiving from ${port.name}: ${plural(capture.count, 'program dump')}…`
      : `Waiting for a program dump from ${port.name}: send it from the device.`);
    update();
    const progress = setInterval(update, 250);
    const how = await ended;
    clearInterval(progress);
    clearTimeout(quiet);
    port.onmidimessage = null;
    transfer = null;
    showState();
    capture.finish();

    const notes = [];
    if (how === 'gone') notes.push(`${port.name} went away while receiving.`);
    if (capture.isFull) notes.push('Receiving stopped at the 16 MiB a bank may hold: later dumps were not kept.');
    if (capture.cutShort) {
      notes.push(`${plural(capture.cutShort, 'program dump')} came cut short (no 0xF7 at the end) and ` +
                 `${capture.cutShort === 1 ? 'is' : 'are'} left out.`);
    }
    if (capture.count) {
      const name = capture.count > 1 ? 'received-bank.syx' : 'received.syx';
      notes.unshift(`Received ${plural(capture.count, 'program dump')} ` +
                    `(${plural(capture.bytes.length, 'byte')}) from ${port.name}, shown as ${name}.`);
      load(new File([capture.bytes], name, { lastModified: Date.now() }));
    } else {
      notes.push(`No complete program dump came from ${port.name}.`);
    }
    say(notes.join(' '), !capture.count || notes.length > 1);
  }

  // The messages a send passes on: the program shown as edited, or the
  // bank's program dumps, each with its kept changes.
  async function messagesToSend({ file, index, edited, editedBank }) {
    if (file.size > kMaxBankBytes) throw new Error(`${file.name} is larger than the 16 MiB a bank may hold.`);
    const isWholeBank = index !== null && ui['whole-bank'].checked;
    let chosen;
    if (isWholeBank) {
      chosen = findProgramDumps(await editedBank());
    } else {
      const dumps = findProgramDumps(new Uint8Array(await file.arrayBuffer()));
      chosen = [edited ? findProgramDumps(edited)[0] : dumps[index ?? 0]];
    }
    const bad = chosen.findIndex((dump) => !dump || dump.isTruncated);
    if (bad >= 0) {
      throw new Error(chosen[bad] ? `Program ${(isWholeBank ? bad : index ?? 0) + 1} of ${file.name} is cut ` +
                                    'short (no 0xF7 at its end): nothing was sent.'
                                  : `${file.name} holds no program dump to send.`);
    }
    return chosen.map((dump) => dump.bytes);
  }

  async function send() {
    const program = programToSend();
    if (!program) {
      say('Choose or receive a program first: the program shown is what is sent.', true);
      return;
    }
    const port = access.outputs.get(ui.output.value);
    let how = null;
    let wake = null;
    transfer = { port, stop: (why) => { how = why; wake?.(); } };
    showState();
    let sent = 0;
    let messages = [];
    try {
      messages = await messagesToSend(program);
      const lengths = messages.map((message) => message.length);
      ui.progress.max = messages.length;
      // Waits until `time`, saying how long the send still takes.
      const waitUntil = async (time, next) => {
        for (let now; !how && (now = performance.now()) < time;) {
          ui.progress.value = sent;
          say(`Sending to ${port.name}: ${sent} of ${plural(messages.length, 'program dump')} sent, ` +
              `${Math.ceil((time - now + msLeft(lengths, next)) / 1000)} s left…`);
          await new Promise((resolve) => {
            wake = resolve;
            setTimeout(resolve, Math.min(250, time - now));
          });
        }
      };
      let at = performance.now();
      for (; sent < messages.length && !how; sent += 1) {
        await waitUntil(at - kLeadMs, sent);
        if (how) break;
        port.send(messages[sent], at);
        at = Math.max(at, performance.now()) + cableMs(lengths[sent]);
      }
      // The last message is done once it has left.
      await waitUntil(at - cableMs(0), messages.length);
    } catch (error) {
      how ??= error.message ?? String(error);
    }
    transfer = null;
    showState();
    const total = plural(messages.length, 'program dump');
    if (!how) say(`Sent ${total} (${plural(messages.reduce((sum, m) => sum + m.length, 0), 'byte')}) to ${port.name}.`);
    else if (how === 'gone') say(`${port.name} went away after ${sent} of ${total} were sent.`, true);
    else if (how === 'stopped') say(`Stopped after ${sent} of ${total} were sent to ${port.name}.`, true);
    else if (!messages.length) say(how, true);
    else say(`Sending to ${port.name} failed after ${sent} of ${total}: ${how}`, true);
  }

  ui.receive.addEventListener('click', receive);
  ui.send.addEventListener('click', send);
  ui.stop.addEventListener('click', () => transfer?.stop('stopped'));
  for (const select of [ui.input, ui.output]) select.addEventListener('change', showState);

  if (!navigator.requestMIDIAccess) {
    ui.note.hidden = true;
    ui['no-midi'].hidden = false;
    return;
  }
  navigator.requestMIDIAccess({ sysex: true }).then((granted) => {
    access = granted;
    access.onstatechange = ({ port }) => {
      if (port.state === 'disconnected' && port.id === transfer?.port.id && port.type === transfer.port.type) {
        transfer.stop('gone');
      }
      listPorts();
    };
    ui.note.hidden = true;
    ui.ports.hidden = false;
    listPorts();
  }, (error) => {
    ui.note.hidden = true;
    ui.refusal.textContent = error?.message || String(error);
    ui.refused.hidden = false;
  });
}
