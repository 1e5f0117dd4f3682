// The page: chosen files and options in, the converter's output and exit
// status out.  Every text from the files reaches the page as text content,
// never as markup.
import { loadConverter } from './converter.js';
import { Role, baseName, findLinkTable, roleOf } from './inputs.js';

const byId = (id) => document.getElementById(id);
const ui = {
  files: byId('files'),
  dropZone: byId('drop-zone'),
  fileList: byId('file-list'),
  programChoice: byId('program-choice'),
  program: byId('program'),
  options: { v: byId('opt-v'), n: byId('opt-n'), p: byId('opt-p') },
  status: byId('status'),
  downloadListing: byId('download-listing'),
  listing: byId('listing'),
};

const converterReady = loadConverter();
// The chosen files, read: [{name, bytes, lastModified}].
let chosenFiles = Promise.resolve([]);
// Each conversion takes a number; only the latest one shows its result.
let latestConversion = 0;
// What the download buttons offer: the dump's name and the converter's result.
let shown = null;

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

// The command line for `dump`: the checked options as one group, the dump and
// its link table.  A name starting with "-" would read as options.
function commandLine(files, dump) {
  const letters = Object.keys(ui.options).filter((letter) => ui.options[letter].checked);
  const args = letters.length ? [`-${letters.join('')}`] : [];
  const asArgument = (name) => (name.startsWith('-') ? `./${name}` : name);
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

function showResult(dump, result) {
  shown = { name: baseName(dump.name), result };
  ui.listing.textContent = decodeText(result.listing);
  const errors = decodeText(result.errors).trim();
  setStatus(`${dump.name}: exit status ${result.status}${errors ? `. ${errors}` : ''}`,
            result.status !== 0);
  ui.downloadListing.textContent = `Download ${shown.name}.tev`;
  ui.downloadListing.disabled = result.listing.length === 0;
  ui.listing.dataset.status = String(result.status);
}

function showFailure(text) {
  shown = null;
  ui.listing.textContent = '';
  setStatus(text, true);
  ui.listing.dataset.status = '1';
}

async function convertChosen() {
  const conversion = ++latestConversion;
  delete ui.listing.dataset.status;
  ui.downloadListing.disabled = true;
  try {
    const [converter, files] = await Promise.all([converterReady, chosenFiles]);
    if (conversion !== latestConversion) return;
    const dump = chosenDump(files);
    if (!dump) {
      shown = null;
      ui.listing.textContent = '';
      setStatus(files.length ? 'None of these files is a program dump.'
                             : 'Choose or drop a program dump.');
      return;
    }
    const result = await converter.convert(files, commandLine(files, dump));
    if (conversion === latestConversion) showResult(dump, result);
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

function offerDownload(bytes, fileName) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

ui.files.addEventListener('change', () => takeFiles(ui.files.files));
ui.program.addEventListener('change', convertChosen);
for (const box of Object.values(ui.options)) box.addEventListener('change', convertChosen);
ui.downloadListing.addEventListener('click', () => {
  if (shown) offerDownload(shown.result.listing, `${shown.name}.tev`);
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
