// The page: chosen files and options in, the converter's output and exit
// status out.  Every text from the files reaches the page as text content,
// never as markup.
import { loadConverter } from './converter.js';
import { Role, baseName, findLinkTable, roleOf } from './inputs.js';
import { drawRoutingPicture } from './routing_picture.js';

// The conversions the page runs for a program, each with the chosen options
// and its own long options: the listing, the same facts as a JSON document,
// and the routing graph, which only a user algorithm has.
const kRuns = {
  listing: [],
  json: ['--json'],
  routing: ['--dot'],
};

const byId = (id) => document.getElementById(id);
const ui = {
  files: byId('files'),
  dropZone: byId('drop-zone'),
  fileList: byId('file-list'),
  programChoice: byId('program-choice'),
  program: byId('program'),
  bank: byId('bank'),
  bankHeader: byId('bank-header'),
  bankProgram: byId('bank-program'),
  bankSummary: byId('bank-summary'),
  options: { v: byId('opt-v'), n: byId('opt-n'), p: byId('opt-p') },
  status: byId('status'),
  downloadListing: byId('download-listing'),
  downloadJson: byId('download-json'),
  listing: byId('listing'),
  routing: byId('routing'),
  routingPicture: byId('routing-picture'),
  downloadSvg: byId('download-svg'),
};

const converterReady = loadConverter();
// The chosen files, read: [{name, bytes, lastModified}].
let chosenFiles = Promise.resolve([]);
// Each conversion takes a number; only the latest one shows its result.
let latestConversion = 0;
// What the download buttons offer: the dump's base name, the converter's
// results by run, and the SVG text of the routing picture once drawn.
let shown = null;
// The last routing picture drawn, kept while the routing stays the same.
let drawn = null;
// The program dumps of each dump file, cut as `tev --all` cuts them.
const banks = new WeakMap();
// The dump file whose table of contents shows, while one does.
let contentsShown = null;

// The output is bytes as the command line prints them: UTF-8 where the side
// files were written so, else the 8-bit character set of the device's names.
const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const eightBit = new TextDecoder('windows-1252');
function decodeText(bytes) {
  try {
    return utf8.decode(bytes);
  } catch {
    return eightBit.decode(bytes);
  }
}

async function readFiles(fileList) {
  return Promise.all(Array.from(fileList, async (file) => ({
    name: file.name,
    bytes: new Uint8Array(await file.arrayBuffer()),
    lastModified: file.lastModified,
  })));
}

// A file name as an argument: one starting with "-" would read as options.
const asArgument = (name) => (name.startsWith('-') ? `./${name}` : name);

// The command line for `dump`: the long options, the checked options as one
// group, the dump and its link table.
function commandLine(files, dump, longOptions) {
  const letters = Object.keys(ui.options).filter((letter) => ui.options[letter].checked);
  const args = [...longOptions];
  if (letters.length) args.push(`-${letters.join('')}`);
  args.push(asArgument(dump.name));
  const linkTable = findLinkTable(files, dump);
  if (linkTable) args.push(asArgument(linkTable.name));
  return args;
}

function showFiles(files) {
  ui.fileList.replaceChildren(...files.map((file) => {
    const item = document.createElement('li');
    item.textContent = `${file.name} (${roleOf(file.name)})`;
    return item;
  }));
  const dumps = files.filter((file) => roleOf(file.name) === Role.dump);
  const previous = ui.program.value;
  ui.program.replaceChildren(...dumps.map((dump) => new Option(dump.name, dump.name)));
  if (dumps.some((dump) => dump.name === previous)) ui.program.value = previous;
  ui.programChoice.hidden = dumps.length < 2;
}

function chosenDump(files) {
  const dumps = files.filter((file) => roleOf(file.name) === Role.dump);
  return dumps.find((dump) => dump.name === ui.program.value) ?? dumps[0];
}

function setStatus(text, failed = false) {
  ui.status.textContent = text;
  ui.status.classList.toggle('failed', failed);
}

// Runs each of kRuns on `dump`: {listing, json, routing}, each a converter
// result.  The converter takes the files afresh for every run.
async function convertProgram(converter, files, dump) {
  const results = {};
  for (const [run, longOptions] of Object.entries(kRuns))
    results[run] = await converter.convert(files, commandLine(files, dump, longOptions));
  return results;
}

// The program dumps of `dump`, read once per chosen file (again after a
// failure).
function readBank(converter, dump) {
  if (!banks.has(dump)) {
    const reading = converter.readBank(dump.bytes);
    banks.set(dump, reading);
    reading.catch(() => banks.delete(dump));
  }
  return banks.get(dump);
}

// The table of contents of a bank, as `tev --list` prints it: its header and
// summary lines as text, a line per program as the choice of a list.  Shown
// afresh only for another file; the choice stays while options change.
// Resolves to false when a later conversion has begun meanwhile.
async function showContents(converter, files, dump, programs, conversion) {
  if (contentsShown === dump) return true;
  const contents = await converter.convert(files, ['--list', asArgument(dump.name)]);
  if (conversion !== latestConversion) return false;
  const lines = decodeText(contents.output).split('\n');
  // Blanks made fast, so the columns stay aligned in the list.
  const label = (line) => line.replaceAll(' ', '\u00a0');
  ui.bankHeader.textContent = lines[0];
  ui.bankSummary.textContent = lines[programs.length + 1] ?? decodeText(contents.errors);
  ui.bankProgram.replaceChildren(...programs.map((program, index) =>
    new Option(label(lines[index + 1] ?? program.fileName), String(index))));
  ui.bankProgram.size = Math.min(Math.max(programs.length, 2), 10);
  ui.bankProgram.value = '0';
  ui.bank.hidden = false;
  contentsShown = dump;
  return true;
}

function hideContents() {
  ui.bank.hidden = true;
  contentsShown = null;
}

// `program` is the chosen one of a bank ({position, count, fileName}), or null.
function showResult(dump, program, results, conversion) {
  const { listing } = results;
  shown = { name: baseName(program ? program.fileName : dump.name), results, svgText: null };
  ui.listing.textContent = decodeText(listing.output);
  const errors = decodeText(listing.errors).trim();
  const what = program ? `${dump.name}, program ${program.position} of ${program.count}` : dump.name;
  setStatus(`${what}: exit status ${listing.status}${errors ? `. ${errors}` : ''}`,
            listing.status !== 0);
  ui.downloadListing.textContent = `Download ${shown.name}.tev`;
  ui.downloadListing.disabled = listing.output.length === 0;
  ui.downloadJson.textContent = `Download ${shown.name}.json`;
  ui.downloadJson.disabled = results.json.output.length === 0;
  showRouting(results.routing, conversion);
  ui.listing.dataset.status = String(listing.status);
}

// The routing picture under the listing: hidden unless the converter wrote a
// routing graph; drawn after the listing shows, as Graphviz may first have to
// load.  #routing-picture carries data-status once drawn ("0") or failed ("1").
function showRouting(routing, conversion) {
  const dot = routing.status === 0 ? decodeText(routing.output) : '';
  ui.routing.hidden = dot === '';
  ui.downloadSvg.disabled = true;
  delete ui.routingPicture.dataset.status;
  if (!dot) {
    ui.routingPicture.replaceChildren();
    return;
  }
  const showDrawing = ({ svgText, picture }) => {
    if (conversion !== latestConversion) return;
    drawn = { dot, svgText, picture };
    shown.svgText = svgText;
    ui.routingPicture.replaceChildren(picture);
    ui.downloadSvg.textContent = `Download ${shown.name}.svg`;
    ui.downloadSvg.disabled = false;
    ui.routingPicture.dataset.status = '0';
  };
  if (drawn?.dot === dot) {
    showDrawing(drawn);
    return;
  }
  ui.routingPicture.textContent = 'Drawing the routing…';
  drawRoutingPicture(dot).then(showDrawing, (error) => {
    if (conversion !== latestConversion) return;
    ui.routingPicture.textContent =
      `The routing picture could not be drawn: ${error.message ?? error}`;
    ui.routingPicture.dataset.status = '1';
  });
}

function showFailure(text) {
  shown = null;
  ui.listing.textContent = '';
  ui.routing.hidden = true;
  hideContents();
  setStatus(text, true);
  ui.listing.dataset.status = '1';
}

async function convertChosen() {
  const conversion = ++latestConversion;
  delete ui.listing.dataset.status;
  ui.downloadListing.disabled = true;
  ui.downloadJson.disabled = true;
  ui.downloadSvg.disabled = true;
  try {
    const [converter, files] = await Promise.all([converterReady, chosenFiles]);
    if (conversion !== latestConversion) return;
    const dump = chosenDump(files);
    if (!dump) {
      shown = null;
      ui.listing.textContent = '';
      ui.routing.hidden = true;
      hideContents();
      setStatus(files.length ? 'None of these files is a program dump.'
                             : 'Choose or drop a program dump.');
      return;
    }
    // A bank's chosen program is converted from a file that holds its message
    // alone, under the bank's name and date: as `tev --all` lists it.
    const programs = await readBank(converter, dump);
    if (conversion !== latestConversion) return;
    let source = dump, program = null;
    if (programs.length > 1) {
      if (!await showContents(converter, files, dump, programs, conversion)) return;
      const index = Number(ui.bankProgram.value);
      program = { position: index + 1, count: programs.length, fileName: programs[index].fileName };
      source = { ...dump, bytes: programs[index].bytes };
    } else {
      hideContents();
    }
    const results = await convertProgram(converter, files.map((f) => (f === dump ? source : f)), source);
    if (conversion === latestConversion) showResult(dump, program, results, conversion);
  } catch (error) {
    if (conversion === latestConversion) showFailure(`Not converted: ${error.message ?? error}`);
  }
}

function takeFiles(fileList) {
  const reading = readFiles(fileList);
  chosenFiles = reading;
  reading.then((files) => {
    if (reading === chosenFiles) showFiles(files);
  }, () => {});
  convertChosen();
}

function offerDownload(content, fileName, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([content], { type }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

ui.files.addEventListener('change', () => takeFiles(ui.files.files));
ui.program.addEventListener('change', convertChosen);
ui.bankProgram.addEventListener('change', convertChosen);
for (const box of Object.values(ui.options)) box.addEventListener('change', convertChosen);
ui.downloadListing.addEventListener('click', () => {
  if (shown) offerDownload(shown.results.listing.output, `${shown.name}.tev`, 'text/plain');
});
ui.downloadJson.addEventListener('click', () => {
  if (shown) offerDownload(shown.results.json.output, `${shown.name}.json`, 'application/json');
});
ui.downloadSvg.addEventListener('click', () => {
  if (shown?.svgText) offerDownload(shown.svgText, `${shown.name}.svg`, 'image/svg+xml');
});

// Files may be dropped anywhere on the page; they replace the chosen ones.
const carriesFiles = (event) => event.dataTransfer?.types.includes('Files');
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    ui.dropZone.classList.add('dragging');
  });
}
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) ui.dropZone.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  ui.dropZone.classList.remove('dragging');
  if (event.dataTransfer.files.length === 0) return;
  ui.files.files = event.dataTransfer.files;
  takeFiles(ui.files.files);
});

converterReady.then(
  () => takeFiles(ui.files.files),
  (error) => setStatus(`The converter could not be loaded (${error.message ?? error}); ` +
                       'the page has to be served over HTTP.', true));
