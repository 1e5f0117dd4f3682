// The converter's own thread: the WebAssembly modules and the files a user
// picked live here, so that a long conversion (a bank of a million cut
// messages, say) never holds up the page.  The page (converter.js) sends
// requests {id, type, ...} and gets {id, result} or {id, error} back, in the
// order sent:
//   take {files: [File]}  keeps the files; result [{name, content}], content
//                         "dump", "linkTable" or "other" (what tev reads in it)
//   describe {files}      result as take's, the files not kept
//   prepareEditor         starts loading the editor's module (see kModules)
//   editBank {bytes, position, assignments, linkTable}
//                         result {bytes} or {refusal}: the bank `bytes` with
//                         its program `position` (from 1) edited as
//                         `tev --set --program` edits it (editBank)
//   open {dump}           result {count, contents}: the number of program
//                         dumps of the file as `tev --all` cuts it and, for
//                         more than one, its table of contents (listContents)
//   convert {dump, program, linkTable, letters, assignments}
//                         the listing, JSON document and routing graph of the
//                         dump file, or of its bank's program `program` (from
//                         0), edited by the assignments (`tev --set`), from
//                         one conversion (convertProgram)
//   rebuild {name, text, linkTable}
//                         result {made, bytes, messages}: the TEV listing
//                         `text` (a string; null: the taken file `name`)
//                         made into its dump as `tev --from-listing` makes
//                         it, with the taken link table `linkTable` (a name,
//                         or null); made is "dump", "refused" or "none" (the
//                         text holds no listing), messages what the command
//                         line would say (rebuildFromListing)
//   choices {conversion, value, limit}
//                         result {texts, described}: the valid texts of
//                         value `value` of conversion `conversion` (its
//                         counts.programConversions), which must be the last,
//                         in a few words ("0.000 to 25.755 in steps of
//                         0.001") and, unless they are one such run, at most
//                         `limit` of them
import createTevModule from './tev.js';

const kProgramName = 'tev';
// A bank is read whole up to 16 MiB; any file is read no further than that
// and a byte more, which tells the converter that it is larger.
const kMaxReadBytes = 16 * 1024 * 1024 + 1;
// The table of contents lists at most this many programs: a longer one
// helps nobody and would only slow the page.
const kMaxListedPrograms = 10000;
const kContentNames = ['other', 'dump', 'linkTable'];
const kRebuildOutcomes = ['refused', 'dump', 'none'];
const kOutputs = { listing: 0, json: 1, routing: 2, bankContents: 3 };

const encoder = new TextEncoder();
const cStringDecoder = new TextDecoder();

// Two modules of the converter: the first lists, and loads with the page;
// the editor's (tev_editor.js) also edits, lists a value's choices, reads
// listings and edits banks, and loads once the first listing is shown.
// Once it has loaded it does all the work, so that the program a value is
// chosen in is the one it converted.
const kModules = {
  listing: { create: () => createTevModule(), loading: null, isLoaded: false },
  editor: { create: () => import('./tev_editor.js').then((editor) => editor.default()), loading: null,
            isLoaded: false },
};
// The files taken last: [{name, bytes, lastModified}].
let files = [];
// For each module: the dump file whose bank it holds, and its program count.
let bankReads = new WeakMap();
// The last conversion the page was given: its number (counts.programConversions)
// and request, and the module that made it.
let lastConversion = { number: -1, request: null, by: null };

// The output is bytes as the command line prints them: UTF-8 where the side
// files were written so, else the 8-bit character set of the device's names.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const eightBit = new TextDecoder('windows-1252');
function decoderFor(bytes) {
  try {
    utf8.decode(bytes);
    return utf8;
  } catch {
    return eightBit;
  }
}
const decodeText = (bytes) => decoderFor(bytes).decode(bytes);

// A file name as an argument: one starting with "-" would read as options.
const asArgument = (name) => (name.startsWith('-') ? `./${name}` : name);

function copyIn(wasm, bytes, allocations, terminate = false) {
  const pointer = wasm._malloc(bytes.length + (terminate ? 1 : 0));
  if (!pointer) throw new Error('out of memory');
  allocations.push(pointer);
  // The heap view is fetched after each allocation: growing the memory
  // replaces it.
  wasm.HEAPU8.set(bytes, pointer);
  if (terminate) wasm.HEAPU8[pointer + bytes.length] = 0;
  return pointer;
}

const copyOut = (wasm, pointer, size) => wasm.HEAPU8.slice(pointer, pointer + size);

// A string that ends at its first zero byte.
const readString = (wasm, pointer) =>
  cStringDecoder.decode(wasm.HEAPU8.subarray(pointer, wasm.HEAPU8.indexOf(0, pointer)));

// Starts loading a module (again after a failed load); resolves to it.
function load(kind) {
  const holder = kModules[kind];
  if (!holder.loading) {
    holder.loading = holder.create();
    holder.loading.then(() => { holder.isLoaded = true; }, () => { holder.loading = null; });
  }
  return holder.loading;
}

// Runs `call(wasm, allocations)` in the editor's module when it is needed
// or has loaded, else in the first one, and frees what it allocated.  After
// a failure of the module the next call gets a fresh one.
async function withModule(call, needsEditor = false) {
  const kind = needsEditor || kModules.editor.isLoaded ? 'editor' : 'listing';
  const wasm = await load(kind);
  const allocations = [];
  try {
    return call(wasm, allocations);
  } catch (error) {
    kModules[kind].loading = null;
    kModules[kind].isLoaded = false;
    throw error;
  } finally {
    for (const pointer of allocations) wasm._free(pointer);
  }
}

// The module's own count of calls, and the other module's.
const countOf = (read) => Object.values(kModules)
  .reduce(async (sum, holder) => (await sum) + (holder.isLoaded ? read(await holder.loading) : 0), 0);

function stageFiles(wasm, allocations, dump, program) {
  for (const file of files) {
    const name = copyIn(wasm, encoder.encode(file.name), allocations, true);
    const modifiedSeconds = Math.floor(file.lastModified / 1000);
    const staged = file.name === dump && program !== null
      ? wasm._tev_stage_bank_program(name, program, modifiedSeconds)
      : wasm._tev_stage_file(name, copyIn(wasm, file.bytes, allocations), file.bytes.length,
                             modifiedSeconds);
    if (!staged) throw new Error(`cannot take the file "${file.name}"`);
  }
}

function passArguments(wasm, allocations, args) {
  const argv = [kProgramName, ...args].map((arg) => copyIn(wasm, encoder.encode(arg), allocations, true));
  const pointer = wasm._malloc(argv.length * 4);
  allocations.push(pointer);
  wasm.HEAPU32.set(argv, pointer / 4);
  return [argv.length, pointer];
}

// An output: its exit status, the bytes of its standard output and the text
// of its standard error.
function readOutput(wasm, output) {
  return {
    status: wasm._tev_output_status(output),
    bytes: copyOut(wasm, wasm._tev_output_data(output, 0), wasm._tev_output_size(output, 0)),
    errors: readErrors(wasm, output),
  };
}

const readErrors = (wasm, output) =>
  decodeText(copyOut(wasm, wasm._tev_output_data(output, 1), wasm._tev_output_size(output, 1)));

// The calls of both modules so far.
const glueCounts = async () => ({
  programConversions: await countOf((wasm) => wasm._tev_program_conversions()),
  bankContentsListed: await countOf((wasm) => wasm._tev_bank_contents_listed()),
  filesStaged: await countOf((wasm) => wasm._tev_files_staged()),
});

const readPicked = (picked) => Promise.all(picked.map(async (file) => ({
  name: file.name,
  bytes: new Uint8Array(await file.slice(0, kMaxReadBytes).arrayBuffer()),
  lastModified: file.lastModified,
})));

const describeRead = (read) => withModule((wasm, allocations) => read.map((file) => ({
  name: file.name,
  content: kContentNames[wasm._tev_file_content(copyIn(wasm, file.bytes, allocations), file.bytes.length)],
})));

// The files described last and what they hold, which take() reuses when
// it is handed the same files: a bank of 16 MiB is read once.
let lastDescribed = null;
const keyOf = (picked) => JSON.stringify(picked.map((file) => [file.name, file.size, file.lastModified]));

async function take(picked) {
  const key = keyOf(picked);
  const known = lastDescribed?.key === key ? lastDescribed : null;
  lastDescribed = null;
  files = known ? known.read : await readPicked(picked);
  bankReads = new WeakMap();
  return known ? known.contents : describeRead(files);
}

// What the files hold, as take() says, without taking them.
async function describe(picked) {
  const read = await readPicked(picked);
  const contents = await describeRead(read);
  lastDescribed = { key: keyOf(picked), read, contents };
  return contents;
}

// The bank `bytes` with program `position` (from 1) edited by `assignments`
// as `tev --set --program` edits it, on the taken link table `linkTable` (a
// name, or null): {bytes} or {refusal}.
function editBank({ bytes, position, assignments, linkTable }) {
  return withModule((wasm, allocations) => {
    const table = linkTable === null ? null : findFile(linkTable);
    const edits = assignments.map((a) => copyIn(wasm, encoder.encode(a), allocations, true));
    const editsPointer = wasm._malloc(Math.max(edits.length, 1) * 4);
    allocations.push(editsPointer);
    wasm.HEAPU32.set(edits, editsPointer / 4);
    const isEdited = wasm._tev_edit_bank(
      copyIn(wasm, bytes, allocations), bytes.length, position, edits.length, editsPointer,
      table ? copyIn(wasm, encoder.encode(table.name), allocations, true) : 0,
      table ? copyIn(wasm, table.bytes, allocations) : 0, table ? table.bytes.length : 0);
    if (!isEdited) return { refusal: readString(wasm, wasm._tev_bank_edit_refusal()).trim() };
    return { bytes: copyOut(wasm, wasm._tev_edited_bank_data(), wasm._tev_edited_bank_size()) };
  }, true);
}

function findFile(name) {
  const file = files.find((f) => f.name === name);
  if (!file) throw new Error(`no file "${name}" was chosen`);
  return file;
}

// Has the module read `dump` as a bank; returns its program count.
function readBank(wasm, allocations, dump) {
  let bankRead = bankReads.get(wasm);
  if (bankRead?.dump !== dump) {
    const file = findFile(dump);
    bankRead = { dump, count: wasm._tev_read_bank(copyIn(wasm, file.bytes, allocations), file.bytes.length) };
    bankReads.set(wasm, bankRead);
  }
  return bankRead.count;
}

// The table of contents of the bank the module holds, as `tev --list`
// prints it: {header, entries, summary, count}, the lines without their line
// ends; entries only for the first kMaxListedPrograms programs.
function listContents(wasm, allocations, dump, count) {
  wasm._tev_list_bank_contents(copyIn(wasm, encoder.encode(asArgument(dump)), allocations, true));
  const output = kOutputs.bankContents;
  // Read in place: the text of a bank of a million programs runs to tens of
  // megabytes, of which the page gets only the lines it lists.
  const start = wasm._tev_output_data(output, 0);
  const bytes = wasm.HEAPU8.subarray(start, start + wasm._tev_output_size(output, 0));
  const decoder = decoderFor(bytes);
  const lines = [];
  let lineStart = 0;
  while (lines.length <= Math.min(count, kMaxListedPrograms) && lineStart < bytes.length) {
    const end = bytes.indexOf(10, lineStart);
    if (end < 0) break;
    lines.push(decoder.decode(bytes.subarray(lineStart, end)));
    lineStart = end + 1;
  }
  const lastEnd = bytes.lastIndexOf(10, bytes.length - 2);
  const summaryEnd = bytes[bytes.length - 1] === 10 ? bytes.length - 1 : bytes.length;
  const summary = decoder.decode(bytes.subarray(lastEnd + 1, Math.max(lastEnd + 1, summaryEnd)));
  // Without its lines (a file of programs that all failed, say) the table
  // is its error text.
  if (lines.length < 2) {
    return { header: '', entries: [], summary: summary || readErrors(wasm, output).trim(), count };
  }
  return { header: lines[0], entries: lines.slice(1, count + 1), summary, count };
}

function open({ dump }) {
  return withModule((wasm, allocations) => {
    const count = readBank(wasm, allocations, dump);
    return { count, contents: count > 1 ? listContents(wasm, allocations, dump, count) : null };
  });
}

// The listing's text cut at its values: [{text, value}], value the index of
// a value the page lets the user change (tev_value_*), -2 the program name
// (target "name"), or -1 between them.
function cutAtValues(wasm, bytes) {
  const decoder = decoderFor(bytes);
  const spans = Array.from({ length: wasm._tev_value_count() }, (_, value) => ({
    value, offset: wasm._tev_value_offset(value), length: wasm._tev_value_length(value),
  }));
  if (wasm._tev_name_length() > 0)
    spans.push({ value: -2, offset: wasm._tev_name_offset(), length: wasm._tev_name_length() });
  spans.sort((a, b) => a.offset - b.offset);
  const pieces = [];
  let at = 0;
  for (const { value, offset, length } of spans) {
    const end = offset + length;
    if (offset < at || end > bytes.length) continue;
    if (offset > at) pieces.push({ text: decoder.decode(bytes.subarray(at, offset)), value: -1 });
    const text = decoder.decode(bytes.subarray(offset, end));
    if (value === -2) {
      pieces.push({ text, value, target: 'name' });
    } else {
      pieces.push({ text, value, target: readString(wasm, wasm._tev_value_target(value)),
                    parts: { text: readString(wasm, wasm._tev_value_text(value)),
                             controller: readString(wasm, wasm._tev_value_controller(value)),
                             slot: readString(wasm, wasm._tev_value_slot(value)) } });
    }
    at = end;
  }
  if (at < bytes.length) pieces.push({ text: decoder.decode(bytes.subarray(at)), value: -1 });
  return pieces;
}

// What the edit changed, as the core reports it: [{target, old, new,
// movedWith, isCarried}] in listing order; movedWith is the value a tied one
// moved with ("" for one assigned).
function readChanges(wasm) {
  return readString(wasm, wasm._tev_edit_changes()).split('\n').filter((line) => line !== '').map((line) => {
    const [target, old, now, movedWith, carried] = line.split('\t');
    return { target, old, new: now, movedWith, isCarried: carried === 'carried' };
  });
}

async function convertProgram(request) {
  const needsEditor = (request.assignments ?? []).length > 0;
  let by = null;
  const result = await withModule((wasm, allocations) => {
    by = wasm;
    return convertIn(wasm, allocations, request);
  }, needsEditor);
  result.counts = await glueCounts();
  lastConversion = { number: result.counts.programConversions, request, by };
  return result;
}

function convertIn(wasm, allocations, { dump, program, linkTable, letters, assignments = [] }) {
  let downloadName = null;
  if (program !== null) {
    if (program >= readBank(wasm, allocations, dump)) throw new Error('no such program');
    downloadName = readString(wasm, wasm._tev_bank_program_base_name(program));
  }
  stageFiles(wasm, allocations, dump, program);
  const args = [];
  if (letters) args.push(`-${letters}`);
  args.push(asArgument(dump));
  if (linkTable) args.push(asArgument(linkTable));
  const edits = assignments.map((a) => copyIn(wasm, encoder.encode(a), allocations, true));
  const editsPointer = wasm._malloc(Math.max(edits.length, 1) * 4);
  allocations.push(editsPointer);
  wasm.HEAPU32.set(edits, editsPointer / 4);
  wasm._tev_convert_program(...passArguments(wasm, allocations, args), edits.length, editsPointer);
  // Only the editor's module edits, and is asked about an edit.
  const editRefusal = assignments.length ? readString(wasm, wasm._tev_edit_refusal()) : '';
  const edited = assignments.length && !editRefusal
    ? copyOut(wasm, wasm._tev_edited_data(), wasm._tev_edited_size()) : null;
  const listing = readOutput(wasm, kOutputs.listing);
  const pieces = cutAtValues(wasm, listing.bytes);
  const editable = wasm._tev_is_editable() === 1;
  const json = readOutput(wasm, kOutputs.json);
  const routing = readOutput(wasm, kOutputs.routing);
  const problems = Array.from({ length: wasm._tev_problem_count() }, (_, index) => ({
    kind: readString(wasm, wasm._tev_problem_kind(index)),
    fileName: readString(wasm, wasm._tev_problem_file_name(index)),
    number: wasm._tev_problem_number(index),
    secondNumber: wasm._tev_problem_second_number(index),
    isPartOfPrevious: wasm._tev_problem_is_part_of_previous(index) === 1,
  }));
  return {
    listing: { ...listing, text: decodeText(listing.bytes), pieces },
    editable,
    changes: edited ? readChanges(wasm) : [],
    edited,
    editRefusal,
    json,
    routing: { status: routing.status, dot: routing.status === 0 ? decodeText(routing.bytes) : '' },
    problems,
    holdsListing: wasm._tev_holds_listing() === 1,
    downloadName,
  };
}

function rebuildFromListing({ name, text, linkTable }) {
  return withModule((wasm, allocations) => {
    const listing = text === null ? findFile(name).bytes : encoder.encode(text).subarray(0, kMaxReadBytes);
    const table = linkTable === null ? null : findFile(linkTable);
    const made = kRebuildOutcomes[wasm._tev_rebuild_from_listing(
      copyIn(wasm, encoder.encode(name), allocations, true), copyIn(wasm, listing, allocations, true), listing.length,
      table ? copyIn(wasm, encoder.encode(table.name), allocations, true) : 0,
      table ? copyIn(wasm, table.bytes, allocations, true) : 0, table ? table.bytes.length : 0)];
    return {
      made,
      bytes: made === 'dump' ? copyOut(wasm, wasm._tev_rebuilt_data(), wasm._tev_rebuilt_size()) : null,
      messages: readString(wasm, wasm._tev_rebuild_messages()).trim(),
    };
  }, true);
}

async function listChoices({ conversion, value, limit }) {
  if (lastConversion.number !== conversion) throw new Error('the listing has changed');
  return withModule((wasm, allocations) => {
    // The program shown was converted by the first module: the editor's
    // converts it again to know its values.
    if (lastConversion.by !== wasm) {
      convertIn(wasm, allocations, lastConversion.request);
      lastConversion.by = wasm;
    }
    const described = readString(wasm, wasm._tev_describe_choices(value));
    // One run of numbers: the texts need not be listed.
    if (wasm._tev_choices_are_one_run(value)) return { described, texts: [] };
    const count = wasm._tev_list_choices(value, limit);
    return { described,
             texts: Array.from({ length: count }, (_, index) => readString(wasm, wasm._tev_choice_text(index))) };
  }, true);
}

const kHandlers = {
  ready: () => load('listing').then(() => true),
  // Not waited for: the requests after it go on meanwhile.
  prepareEditor: () => {
    load('editor').catch(() => {});
    return true;
  },
  take: ({ files: picked }) => take(picked),
  describe: ({ files: picked }) => describe(picked),
  editBank,
  open,
  convert: convertProgram,
  rebuild: rebuildFromListing,
  choices: listChoices,
};

// One request at a time, in the order they came.
let queue = Promise.resolve();
self.addEventListener('message', ({ data }) => {
  queue = queue.then(async () => {
    try {
      const result = await kHandlers[data.type](data);
      const transfer = result?.listing ? [result.listing.bytes.buffer, result.json.bytes.buffer] : [];
      self.postMessage({ id: data.id, result }, transfer);
    } catch (error) {
      self.postMessage({ id: data.id, error: String(error?.message ?? error) });
    }
  });
});
