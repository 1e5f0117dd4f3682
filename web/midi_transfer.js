// Program dumps over a MIDI cable, without the browser: what a receive keeps
// of the bytes that come in, which messages of a file a send passes on, and
// when each of them may leave.  The device panel (device_panel.js) and its
// test use it.

// A bank is read whole up to this size, as the converter reads one.
export const kMaxBankBytes = 16 * 1024 * 1024;
// The cable carries 31,250 baud, ten bits a byte; the device needs a pause
// after each message before it takes the next.
const kCableBytesPerMs = 3.125;
const kGapMs = 100;

// The identity test of a program dump: its bytes at offsets 5 and 6.
const isProgramDump = (message) => message[5] === 0x41 && message[6] === 0x42;

// How long a message of `length` bytes holds the cable, the pause after it
// included: the least time from its sending to the next one's.
export const cableMs = (length) => length / kCableBytesPerMs + kGapMs;

// The time a send of messages of `lengths` still takes from message `next`
// on, up to the end of the last one.
export function msLeft(lengths, next) {
  const rest = lengths.slice(next);
  return rest.length ? rest.reduce((sum, length) => sum + cableMs(length), 0) - kGapMs : 0;
}

// Gathers the program dumps of the bytes a MIDI input delivers, one event at
// a time (take).  A System Exclusive message runs from 0xF0 to 0xF7;
// realtime bytes (0xF8 and up) may come anywhere and are passed over; another
// status byte or a new 0xF0 cuts the message under way short.  Only complete
// messages that pass the identity test are kept, at most kMaxBankBytes of
// them (isFull once more came); other messages cost no memory.
export class DumpCapture {
  count = 0;
  cutShort = 0;
  isFull = false;
  #buffer = new Uint8Array(1 << 16);
  #kept = 0;
  // Bytes of the message under way, stored after the kept ones while it
  // may be a dump; -1 outside a message.
  #length = -1;
  #isOther = false;

  get bytes() {
    return this.#buffer.subarray(0, this.#kept);
  }

  // The memory the capture holds, which never passes the limit.
  get heldBytes() {
    return this.#buffer.length;
  }

  // Takes the bytes of one event; returns whether any belong to a program
  // dump (past its identity bytes).
  take(bytes) {
    let isDumpData = false;
    for (const byte of bytes) {
      if (byte >= 0xf8 || this.isFull) continue;
      if (byte === 0xf0) {
        this.#cut();
        this.#length = 0;
        this.#isOther = false;
      } else if (this.#length < 0) {
        continue;
      } else if (byte >= 0x80 && byte !== 0xf7) {
        this.#cut();
        continue;
      }
      if (!this.#isOther) {
        this.#put(byte);
        isDumpData ||= this.#length >= 7 && !this.#isOther;
      }
      if (byte === 0xf7) {
        if (!this.#isOther && this.#length >= 7) {
          this.#kept += this.#length;
          this.count += 1;
        }
        this.#length = -1;
      }
    }
    return isDumpData;
  }

  // Ends the capture: a dump still under way was cut short.
  finish() {
    this.#cut();
  }

  #put(byte) {
    const at = this.#kept + this.#length;
    if (at >= kMaxBankBytes) {
      this.isFull = true;
      this.#length = -1;
      return;
    }
    if (at === this.#buffer.length) {
      const grown = new Uint8Array(Math.min(2 * at, kMaxBankBytes));
      grown.set(this.#buffer);
      this.#buffer = grown;
    }
    this.#buffer[at] = byte;
    this.#length += 1;
    if (this.#length === 7 && !isProgramDump(this.#buffer.subarray(this.#kept))) this.#isOther = true;
  }

  #cut() {
    if (this.#length >= 7 && !this.#isOther) this.cutShort += 1;
    this.#length = -1;
  }
}

// The program dump messages of a file as the converter cuts it ([{bytes,
// isTruncated}]): each from its 0xF0 to the next 0xF7, or cut short by the
// next 0xF0 or the end; in a file that holds none, those of the bytes it
// spells when it is hex text.
export function findProgramDumps(file) {
  const dumps = [];
  for (let at = file.indexOf(0xf0); at >= 0;) {
    let end = at + 1;
    while (end < file.length && file[end] !== 0xf0 && file[end] !== 0xf7) end += 1;
    const isTruncated = file[end] !== 0xf7;
    const bytes = file.subarray(at, isTruncated ? end : end + 1);
    if (isProgramDump(bytes)) dumps.push({ bytes, isTruncated });
    at = file.indexOf(0xf0, at + bytes.length);
  }
  const spelled = dumps.length ? null : spelledBytes(file);
  return spelled ? findProgramDumps(spelled) : dumps;
}

// The bytes of hex text ("F0 00 41 ..."): tokens of two hex digits between
// blanks, tabs and line ends, and nothing else; null for other files.
const hexValue = (c) => (c >= 48 && c <= 57 ? c - 48 : (c | 32) >= 97 && (c | 32) <= 102 ? (c | 32) - 87 : -1);
const isSeparator = (c) => c === 32 || c === 9 || c === 10 || c === 13;
function spelledBytes(file) {
  const bytes = new Uint8Array(file.length >> 1);
  let count = 0;
  for (let at = 0; at < file.length; at += 1) {
    if (isSeparator(file[at])) continue;
    const high = hexValue(file[at]);
    const low = hexValue(file[at + 1]);
    if (high < 0 || low < 0 || (at + 2 < file.length && !isSeparator(file[at + 2]))) return null;
    bytes[count++] = high * 16 + low;
    at += 1;
  }
  return count ? bytes.subarray(0, count) : null;
}
