// The page: chosen files and options in, the converter's output and exit
// status out, with hints beside the listing.  Every text from the files
// reaches the page as text content, never as markup.  The converter works
// in a thread of its own (converter.js): the page answers while it works,
// shows a note with a Stop button when that takes long, and a new choice of
// files stops slow work that it makes useless.  A value clicked in the
// listing can be changed (value_chooser.js): the changes are applied by the
// converter as `tev --set` applies them, listed in the listing's own texts
// with the values that moved with them, and kept for each program of a bank
// until other files are chosen; the edited dump and the changes as a
// --set-file text can be downloaded.  A program that `tev --set` would not
// edit offers no change, and the page says why.  Other files ask first
// when they would throw changes or a received dump away; files without a
// dump add to those chosen.  The device panel (device_panel.js, loaded once
// opened) receives programs from the device and sends them back.  What only
// some listings need (the chooser, the table of contents, the hints, the
// routing picture) loads when first wanted or when the page is idle.  A TEV listing, pasted or among the files, is made
// into its dump as `tev --from-listing` makes it, and the page goes on as
// if that dump had been chosen, offering it for download.
import { Cancelled, Converter } from './converter.js';
import { Role, baseName, findDumps, findLinkTable, roleOf } from './inputs.js';
import { showListingValues } from './listing_values.js';

// Work that takes longer than this shows the progress note and the Stop
// button.
const kSlowWorkMs = 300;

const byId = (id) => document.getElementById(id);
const ui = {
  files: byId('files'),
  dropZone: byId('drop-zone'),
  fileList: byId('file-list'),
  programChoice: byId('program-choice'),
  program: byId('program'),
  bank: byId('bank'),
  bankNote: byId('bank-note'),
  options: { v: byId('opt-v'), n: byId('opt-n'), p: byId('opt-p') },
  status: byId('status'),
  stop: byId('stop'),
  downloadListing: byId('download-listing'),
  downloadJson: byId('download-json'),
  downloadDump: byId('download-dump'),
  downloadEditedBank: byId('download-edited-bank'),
  pastedListing: byId('pasted-listing'),
  readListing: byId('read-listing'),
  hints: byId('hints'),
  listing: byId('listing'),
  routing: byId('routing'),
  routingPicture: byId('routing-picture'),
  downloadSvg: byId('download-svg'),
  editHint: byId('edit-hint'),
  editBlock: byId('edit-block'),
  edits: byId('edits'),
  editList: byId('edit-list'),
  editRefusal: byId('edit-refusal'),
  setFile: byId('set-file'),
  downloadEdited: byId('download-edited'),
  downloadSetFile: byId('download-set-file'),
};

const converter = new Converter();
const converterReady = converter.ready();
// The files chosen last (File objects; a listing among them replaced by its
// dump once made): `described` resolves to [{name, content, role}];
// `opened` holds, by dump file name, what converter.open answered;
// `heldDumps` the dumps that exist only in the page (made from listings, or
// received from the device), by name, which it offers to save; `unsaved`
// the names of those received and not yet saved; `notes` what the making of
// dumps from listings said.
const newChoice = (files) => ({ files, opened: new Map(), heldDumps: new Map(), unsaved: new Set(), notes: [] });
let chosen = { ...newChoice([]), described: Promise.resolve([]) };
// Each conversion takes a number; only the latest one shows its result.
let latestConversion = 0;
// What the download buttons offer: the download name, the converter's
// result, and the SVG text of the routing picture once drawn; and the
// program shown: its dump file's name and place in a bank.
let shown = null;
// The last routing picture drawn, kept while the routing stays the same.
let drawn = null;
// The table of contents shows the bank of `contentsShown` ({chosen, dump}).
let contentsShown = null;
// The table of contents (contents_list.js) and the hints (hints.js) load
// with the first bank and the first problem, or when the page is idle.
let contents = null;
let loadingContents = null;
function loadContents() {
  loadingContents ??= import('./contents_list.js').then(({ ContentsList }) => {
    contents = new ContentsList(
      { header: byId('bank-header'), list: byId('bank-program'), summary: byId('bank-summary') },
      () => convertChosen());
  });
  loadingContents.catch(() => { loadingContents = null; });
  return loadingContents;
}
let describeProblems = null;
let loadingHints = null;
function loadHints() {
  loadingHints ??= import('./hints.js').then((hints) => { describeProblems = hints.describeProblems; });
  loadingHints.catch(() => { loadingHints = null; });
  return loadingHints;
}
// The changes of the program shown, in the order made: [{target, text}],
// target "MODULE TITLE", "MODULE TITLE cc", "fk1" to "fk3" or "name".  Each
// target appears once; a new text for it replaces the old.
let edits = [];
// The changes of each program of the files chosen, by programKey, kept
// while another program shows.
let editsByProgram = new Map();
const programKey = (dump, place) => JSON.stringify([dump, place?.index ?? null]);
const asAssignment = (edit) => `${edit.target}=${edit.text}`;
// The latest conversion while it waits for the converter: what it does, for
// the progress note.
let working = null;
let progressTimer = null;

function setStatus(text, failed = false) {
  ui.status.textContent = text;
  ui.status.classList.toggle('failed', failed);
}

function offer(button, isOffered) {
  button.hidden = !isOffered;
  button.disabled = !isOffered;
}

// The progress note: while the latest conversion has waited longer than
// kSlowWorkMs, the status line says what it does and for how long, and the
// Stop button shows.
function startWork(conversion, what) {
  const since = working?.conversion === conversion ? working.since : performance.now();
  working = { conversion, what, since };
  if (progressTimer !== null) return;
  const update = () => {
    const slow = working !== null && performance.now() - working.since > kSlowWorkMs;
    if (slow) {
      const seconds = Math.floor((performance.now() - working.since) / 1000);
      setStatus(`${working.what}…${seconds > 0 ? ` ${seconds} s` : ''}`);
    }
    ui.stop.hidden = !slow;
    if (working === null) {
      clearInterval(progressTimer);
      progressTimer = null;
    }
  };
  progressTimer = setInterval(update, 100);
}

function endWork(conversion) {
  if (working?.conversion !== conversion) return;
  working = null;
  ui.stop.hidden = true;
}

// A new choice of files or dump makes the work under way useless: slow work
// is stopped rather than waited for.
function stopSlowWork() {
  if (converter.busyFor() > kSlowWorkMs) converter.cancel();
}

function showFiles(files) {
  ui.fileList.replaceChildren(...files.map((file) => {
    const item = document.createElement('li');
    const role = file.role === Role.dump && file.content !== 'dump' ? 'holds no program dump' : file.role;
    item.textContent = `${file.name} (${role})`;
    return item;
  }));
  const dumps = findDumps(files);
  const previous = ui.program.value;
  ui.program.replaceChildren(...dumps.map((dump) => new Option(dump.name, dump.name)));
  if (dumps.some((dump) => dump.name === previous)) ui.program.value = previous;
  ui.programChoice.hidden = dumps.length < 2;
}

// What converter.open answers for `dump`, asked once per chosen file (again
// after a failure).
function openDump(choice, dump) {
  if (!choice.opened.has(dump)) {
    const opening = converter.open(dump);
    choice.opened.set(dump, opening);
    opening.catch(() => choice.opened.delete(dump));
  }
  return choice.opened.get(dump);
}

// The table of contents of a bank, shown afresh only for another file: the
// choice stays while options change.
function showContents(choice, dump, opened) {
  if (contentsShown?.chosen === choice && contentsShown.dump === dump) return;
  contents.show(opened.contents);
  const listed = opened.contents.entries.length;
  ui.bankNote.hidden = listed >= opened.count;
  ui.bankNote.textContent = `The list shows the first ${listed.toLocaleString('en')} of the ` +
    `${opened.count.toLocaleString('en')} programs; the tev command lists them all.`;
  ui.bank.hidden = false;
  contentsShown = { chosen: choice, dump };
}

function hideContents() {
  ui.bank.hidden = true;
  contentsShown = null;
}

// The sentences about the problems of the program shown; without any, what
// the converter said when it failed otherwise.
function showHints(problems, errors) {
  const sentences = problems.length ? describeProblems(problems) : [];
  if (sentences.length === 0 && errors) sentences.push(errors);
  ui.hints.replaceChildren(...sentences.map((sentence) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = sentence;
    return paragraph;
  }));
  ui.hints.hidden = sentences.length === 0;
}

// What the status line says of a conversion, in words.
function sayOutcome(result) {
  if (result.listing.status === 0) return 'listed.';
  return result.holdsListing ? 'listed, with the problem said below.' : 'not listed, for the reason said below.';
}

// `place` is the chosen program of a bank ({position, count}), or null;
// `heldDump` the dump file when it exists only in the page, else null.
function showResult(dump, place, result, conversion, heldDump) {
  const { listing } = result;
  shown = { name: result.downloadName ?? baseName(dump.name), result, svgText: null, dump: dump.name, place,
            heldDump, key: programKey(dump.name, place) };
  // A value is marked when its own text, its controller or its slot changed.
  const changedTargets = new Set(result.changes.map((change) => change.target));
  const changedValues = new Set([...changedTargets,
    ...edits.filter((edit) => changedTargets.has(edit.target)).map((edit) => edit.of ?? edit.target)]);
  showListingValues(ui.listing, listing.pieces, result.editable, changedValues);
  const what = place ? `${dump.name}, program ${place.position} of ${place.count}` : dump.name;
  setStatus(`${what}: ${sayOutcome(result)}`, listing.status !== 0);
  showHints(result.problems, listing.status !== 0 ? listing.errors.trim() : '');
  showEdits(result);
  // What editing needs loads once the page is idle, before the first change.
  if (result.editable) requestIdleCallback(prepareEditor, { timeout: 2000 });
  // A download is offered only for an output that holds a listing or a
  // document, not for one that holds only the reason there is none.
  ui.downloadListing.textContent = `Download ${shown.name}.tev`;
  offer(ui.downloadListing, result.holdsListing);
  ui.downloadJson.textContent = `Download ${shown.name}.json`;
  offer(ui.downloadJson, result.json.bytes.length > 0);
  ui.downloadDump.textContent = `Save ${dump.name}`;
  offer(ui.downloadDump, heldDump !== null);
  const bankEdited = place !== null && editedPrograms(dump.name).length > 0;
  ui.downloadEditedBank.textContent = `Save the edited bank (${baseName(dump.name)}-edited.syx)`;
  offer(ui.downloadEditedBank, bankEdited);
  showRouting(result.routing.dot, conversion);
  // For the page's test: the converter's calls so far.
  ui.listing.dataset.programConversions = String(result.counts.programConversions);
  ui.listing.dataset.bankContentsListed = String(result.counts.bankContentsListed);
  ui.listing.dataset.filesStaged = String(result.counts.filesStaged);
  ui.listing.dataset.status = String(listing.status);
}

// The routing picture under the listing: hidden unless the converter wrote a
// routing graph; drawn after the listing shows, as Graphviz may first have to
// load.  #routing-picture carries data-status once drawn ("0") or failed ("1").
function showRouting(dot, conversion) {
  ui.routing.hidden = dot === '';
  offer(ui.downloadSvg, false);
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
    offer(ui.downloadSvg, true);
    ui.routingPicture.dataset.status = '0';
  };
  if (drawn?.dot === dot) {
    showDrawing(drawn);
    return;
  }
  ui.routingPicture.textContent = 'Drawing the routing…';
  // Graphviz and what draws with it load with the first picture.
  import('./routing_picture.js').then((picture) => picture.drawRoutingPicture(dot)).then(showDrawing, (error) => {
    if (conversion !== latestConversion) return;
    ui.routingPicture.textContent =
      `The routing picture could not be drawn: ${error.message ?? error}`;
    ui.routingPicture.dataset.status = '1';
  });
}

let editorPrepared = false;
function prepareEditor() {
  if (editorPrepared) return;
  editorPrepared = true;
  converter.prepareEditor().catch(() => { editorPrepared = false; });
  loadChooser().catch(() => {});
  loadHints().catch(() => {});
  loadContents().catch(() => {});
}

// Why a program offers no change, in words, or "" when the note about its
// problem says it already (a program that is not listed).
function sayWhyNotEditable(result) {
  if (!result.holdsListing) return ui.hints.hidden ? 'No value can be changed: the file holds no program that can be listed.' : '';
  if (result.problems.length) {
    return 'No value can be changed in this program: it has a problem (said above), and a change ' +
      'could not tell the value it sets from one cut off or misread.';
  }
  return 'No value can be changed in this file: it is larger than the 64,000 bytes a program dump ' +
    'may hold when it is written back.';
}

const shownOrBlank = (text) => (text === '' ? '(blank)' : text);
const changeLine = (change) => `${change.target}: ${shownOrBlank(change.old)} → ${shownOrBlank(change.new)}`;

// The changes in the listing's own texts, as the converter reports them:
// for each edit its line "what: old → new" and its --set-file line (an edit
// that changed nothing as it was typed); then the values that moved with
// them and the master volume kept ([{line}]).
function describeEdits(changes) {
  const byTarget = new Map(changes.filter((change) => !change.movedWith && !change.isCarried)
    .map((change) => [change.target, change]));
  const made = edits.map((edit) => {
    const change = byTarget.get(edit.target);
    if (!change) return { edit, line: asAssignment(edit), assignment: asAssignment(edit) };
    return { edit, line: changeLine(change), assignment: `${change.target}=${change.new}` };
  });
  const moved = changes.filter((change) => change.movedWith || change.isCarried).map((change) => ({
    line: change.isCarried
      ? `${change.target}: ${shownOrBlank(change.old)} kept (the distortion switch now shows another word)`
      : `${changeLine(change)} (moved with ${change.movedWith})`,
  }));
  return { made, moved };
}

// The changes under the listing, each with its undo, and the hint that says
// how to make them (or why none can be made).
function showEdits(result) {
  const hasValues = result.listing.pieces.some((piece) => piece.value !== -1);
  ui.editHint.hidden = edits.length > 0 || !result.editable || !hasValues;
  ui.editBlock.textContent = result.editable ? '' : sayWhyNotEditable(result);
  ui.editBlock.hidden = ui.editBlock.textContent === '';
  ui.edits.hidden = edits.length === 0;
  ui.editRefusal.hidden = true;
  const { made, moved } = describeEdits(result.changes);
  const undoOf = (index) => () => changeEdits(edits.filter((_, i) => i !== index)).then((refusal) => {
    if (!refusal) return;
    ui.editRefusal.textContent = `Cannot undo: ${refusal}`;
    ui.editRefusal.hidden = false;
  });
  ui.editList.replaceChildren(...made.map(({ line }, index) => {
    const item = document.createElement('li');
    const text = document.createElement('code');
    text.textContent = line;
    const undo = document.createElement('button');
    undo.type = 'button';
    undo.className = 'undo';
    undo.textContent = 'Undo';
    undo.setAttribute('aria-label', `Undo ${line}`);
    undo.addEventListener('click', undoOf(index));
    item.append(text, ' ', undo);
    return item;
  }), ...moved.map(({ line }) => {
    const item = document.createElement('li');
    item.className = 'moved';
    const text = document.createElement('code');
    text.textContent = line;
    item.append(text);
    return item;
  }));
  ui.setFile.value = made.map(({ assignment }) => `${assignment}\n`).join('');
  // Every line in sight, and at least four.
  ui.setFile.rows = Math.max(4, made.length + 1);
}

// Converts the program shown with the changes `next` in place of its own;
// resolves to "" when they were taken, else to why not (the changes shown
// stay).
async function changeEdits(next) {
  const key = shown?.key;
  const refusal = await convertChosen(next, key);
  if (refusal) await convertChosen();
  return refusal;
}

// Adds the changes `made` ([{target, text}]) to those of the program shown.
function setValues(made) {
  const targets = new Set(made.map((edit) => edit.target));
  return changeEdits([...edits.filter((edit) => !targets.has(edit.target)), ...made]);
}

function clearResult() {
  shown = null;
  ui.edits.hidden = true;
  ui.editHint.hidden = true;
  ui.editBlock.hidden = true;
  for (const button of [ui.downloadListing, ui.downloadJson, ui.downloadDump, ui.downloadEditedBank, ui.downloadSvg]) {
    offer(button, false);
  }
  ui.listing.textContent = '';
  ui.routing.hidden = true;
  ui.hints.hidden = true;
  hideContents();
}

function showFailure(text) {
  clearResult();
  setStatus(text, true);
  ui.listing.dataset.status = '1';
}

const checkedLetters = () =>
  Object.keys(ui.options).filter((letter) => ui.options[letter].checked).join('');

// Converts the chosen dump edited by `assignments` (null: by the changes
// kept for the program chosen), which are for the program of `forKey`
// (programKey; when another is chosen by now, its own changes apply);
// resolves to why they were refused, "" when they were not (or the
// conversion failed otherwise).
async function convertChosen(assignments = null, forKey = null) {
  const conversion = ++latestConversion;
  const choice = chosen;
  delete ui.listing.dataset.status;
  for (const button of [ui.downloadListing, ui.downloadJson, ui.downloadDump, ui.downloadEditedBank, ui.downloadSvg]) {
    button.disabled = true;
  }
  startWork(conversion, 'Reading the files');
  try {
    const files = await choice.described;
    if (conversion !== latestConversion) return '';
    const dumps = findDumps(files);
    const dump = dumps.find((d) => d.name === ui.program.value) ?? dumps[0];
    if (!dump) {
      clearResult();
      setStatus(files.length ? 'None of these files is a program dump.'
                             : 'Choose or drop a program dump.');
      return '';
    }
    startWork(conversion, `Reading ${dump.name}`);
    const opened = await openDump(choice, dump.name);
    if (conversion !== latestConversion) return '';
    // A bank's chosen program is converted from its message alone, under the
    // bank's name and date: as `tev --all` lists it.
    let place = null;
    if (opened.count > 1) {
      await loadContents();
      if (conversion !== latestConversion) return '';
      showContents(choice, dump.name, opened);
      place = { index: contents.chosen, position: contents.chosen + 1, count: opened.count };
      startWork(conversion, `Converting ${dump.name}, program ${place.position}`);
    } else {
      hideContents();
      startWork(conversion, `Converting ${dump.name}`);
    }
    const key = programKey(dump.name, place);
    const applied = assignments !== null && key === forKey ? assignments : editsByProgram.get(key) ?? [];
    const linkTable = findLinkTable(files, dump);
    const result = await converter.convert({
      dump: dump.name,
      program: place ? place.index : null,
      linkTable: linkTable ? linkTable.name : null,
      letters: checkedLetters(),
      assignments: applied.map(asAssignment),
    });
    if (result.problems.length) await loadHints();
    if (conversion !== latestConversion) return '';
    if (result.editRefusal) return result.editRefusal;
    // A change that leaves what it names as it was in the file (a value set
    // back to its own text) is no change: it leaves the list.
    const changedTargets = new Set(result.changes.map((change) => change.target));
    edits = result.edited ? applied.filter((edit) => changedTargets.has(edit.target)) : applied;
    if (choice === chosen) editsByProgram.set(key, edits);
    const heldDump = choice.heldDumps.get(dump.name) ?? null;
    showResult(dump, place, result, conversion, heldDump);
    // Values the listing did not show, and so took their lowest.
    if (heldDump && choice.notes.length) {
      setStatus(`${ui.status.textContent} ${choice.notes.join(' ')}`, ui.status.classList.contains('failed'));
    }
  } catch (error) {
    if (conversion !== latestConversion) return '';
    if (error instanceof Cancelled) {
      showFailure('Stopped before the conversion finished; choose files or an option to convert again.');
    } else {
      showFailure(error instanceof ListingRefused ? `Listing not read: ${error.message}`
                                                  : `Not converted: ${error.message ?? error}`);
    }
  } finally {
    endWork(conversion);
  }
  return '';
}

// A listing whose making into a dump was refused: the messages say why.
class ListingRefused extends Error {}

const isListingName = (name) => /\.tev$/i.test(name);

async function takeDescribed(files) {
  const taken = await converter.take(files);
  return taken.map(({ name, content }) => ({ name, content, role: roleOf(name, content) }));
}

// Takes the files of `choice`, each listing among them made into its dump
// (named after it, ".syx") with the link table a dump of its name would
// get.  A file that holds neither a dump nor a link table is a listing when
// it reads as one, or is named ".tev"; a refused listing rejects with its
// messages, and nothing of the choice is converted.  The converter holds
// the files of the latest choice only: an earlier one stops taking.
async function takeWithListings(choice) {
  const files = await takeDescribed(choice.files);
  let isMade = false;
  for (const file of files) {
    if (file.content !== 'other' || chosen !== choice) continue;
    const linkTable = findLinkTable(files, file);
    const rebuilt = await converter.rebuild(file.name, null, linkTable?.name ?? null);
    if (rebuilt.made === 'none' && !isListingName(file.name)) continue;
    if (rebuilt.made !== 'dump') throw new ListingRefused(rebuilt.messages);
    const listing = choice.files.find((f) => f.name === file.name);
    const dump = new File([rebuilt.bytes], `${baseName(file.name)}.syx`, { lastModified: listing.lastModified });
    choice.files = choice.files.map((f) => (f === listing ? dump : f));
    choice.heldDumps.set(dump.name, dump);
    isMade = true;
    if (rebuilt.messages) choice.notes.push(rebuilt.messages);
  }
  return isMade && chosen === choice ? takeDescribed(choice.files) : files;
}

// Shows `choice`, its files described and converted.
function showChoice(choice) {
  stopSlowWork();
  // What showed belongs to the files chosen before.
  clearResult();
  choice.described = takeWithListings(choice);
  chosen = choice;
  const { described } = choice;
  described.then((files) => {
    if (chosen.described === described) showFiles(files);
  }, () => {});
  convertChosen();
}

// What other files would throw away: the changes kept, and dumps received
// and not saved; "" when nothing.
function sayWhatWouldBeLost() {
  const changed = [...editsByProgram.values()].filter((made) => made.length > 0).length;
  const lost = [];
  if (changed) lost.push(`the changes to ${changed === 1 ? 'the program' : `${changed} programs`}`);
  if (chosen.unsaved.size) lost.push(`${[...chosen.unsaved].join(', ')}, received from the device and not saved`);
  return lost.join(' and ');
}

// Files without a program dump among them (a link table, side files) are
// added to those chosen, which keep their dumps and changes; other files
// replace them, after a question when that would throw changes or a
// received dump away.  `held` is a dump that exists only in the page (one
// received).  Resolves to whether the files were taken.
async function takeFiles(fileList, held = null) {
  const picked = Array.from(fileList);
  const previous = chosen;
  // What shows, or is being converted, is no longer the latest choice's; it
  // is converted again when the owner keeps it.
  stopSlowWork();
  const weighing = ++latestConversion;
  delete ui.listing.dataset.status;
  const keepShown = () => {
    if (chosen === previous && latestConversion === weighing) convertChosen();
  };
  if (!held && previous.files.length && picked.length) {
    startWork(weighing, 'Reading the files');
    let described = null;
    try {
      described = await converter.describe(picked);
    } catch (error) {
      if (error instanceof Cancelled && latestConversion === weighing) {
        showFailure('Stopped before the conversion finished; choose files or an option to convert again.');
        return false;
      }
    } finally {
      endWork(weighing);
    }
    if (chosen !== previous || latestConversion !== weighing) return false;
    const addsToChosen = described !== null &&
      described.every(({ name, content }) => roleOf(name, content) !== Role.dump);
    if (addsToChosen) {
      const names = new Set(picked.map((file) => file.name));
      const choice = { ...previous, files: [...previous.files.filter((f) => !names.has(f.name)), ...picked],
                       opened: new Map() };
      showChoice(choice);
      return true;
    }
  }
  const lost = sayWhatWouldBeLost();
  if (lost && held) {
    // A received dump is never dropped: kept out, it is saved.
    if (!window.confirm(`Showing ${held.name}, received from the device, throws away ${lost}. ` +
                        `Show it anyway? (If not, ${held.name} is saved to your downloads.)`)) {
      offerDownload(held, held.name, 'application/octet-stream');
      keepShown();
      return false;
    }
  } else if (lost && !window.confirm(`Opening other files throws away ${lost}. Open them anyway?`)) {
    restoreFileInput(previous.files);
    keepShown();
    return false;
  }
  edits = [];
  editsByProgram = new Map();
  const choice = newChoice(picked);
  if (held) {
    choice.heldDumps.set(held.name, held);
    choice.unsaved.add(held.name);
  }
  showChoice(choice);
  return true;
}

// The file input shows the files chosen.
function restoreFileInput(files) {
  const kept = new DataTransfer();
  for (const file of files) kept.items.add(file);
  ui.files.files = kept.files;
}

// The programs of the bank `dump` with changes kept: [{index, made}].
function editedPrograms(dump) {
  return [...editsByProgram.entries()].map(([key, made]) => ({ key: JSON.parse(key), made }))
    .filter(({ key, made }) => key[0] === dump && key[1] !== null && made.length > 0)
    .map(({ key, made }) => ({ index: key[1], made }));
}

// The bank `dump` with every program's kept changes, as `tev --set
// --program N` writes them one program after another; rejects with why
// when the converter refuses.
async function editBank(dump) {
  const files = await chosen.described;
  const file = chosen.files.find((f) => f.name === dump);
  let bytes = new Uint8Array(await file.arrayBuffer());
  const linkTable = findLinkTable(files, { name: dump });
  for (const { index, made } of editedPrograms(dump).sort((a, b) => a.index - b.index)) {
    const edited = await converter.editBank(bytes, index + 1, made.map(asAssignment), linkTable?.name ?? null);
    if (edited.refusal) throw new Error(`program ${index + 1}: ${edited.refusal}`);
    bytes = edited.bytes;
  }
  return bytes;
}

function offerDownload(content, fileName, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([content], { type }));
  link.download = fileName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

ui.files.addEventListener('change', () => takeFiles(ui.files.files));
ui.program.addEventListener('change', () => {
  stopSlowWork();
  convertChosen();
});
for (const box of Object.values(ui.options)) box.addEventListener('change', () => convertChosen());
ui.stop.addEventListener('click', () => converter.cancel());
ui.downloadListing.addEventListener('click', () => {
  if (shown) offerDownload(shown.result.listing.bytes, `${shown.name}.tev`, 'text/plain');
});
ui.downloadJson.addEventListener('click', () => {
  if (shown) offerDownload(shown.result.json.bytes, `${shown.name}.json`, 'application/json');
});
ui.downloadDump.addEventListener('click', () => {
  if (!shown?.heldDump) return;
  offerDownload(shown.heldDump, shown.heldDump.name, 'application/octet-stream');
  chosen.unsaved.delete(shown.heldDump.name);
});
ui.downloadEditedBank.addEventListener('click', async () => {
  if (!shown?.place) return;
  const { dump } = shown;
  try {
    offerDownload(await editBank(dump), `${baseName(dump)}-edited.syx`, 'application/octet-stream');
  } catch (error) {
    setStatus(`The edited bank could not be made: ${error.message ?? error}`, true);
  }
});
// A pasted listing is taken as a file "pasted.tev" chosen with the link
// tables chosen before, which a program on a user algorithm needs.
ui.readListing.addEventListener('click', async () => {
  const choice = chosen;
  const files = await choice.described.catch(() => []);
  const tableNames = files.filter((file) => file.role === Role.linkTable).map((file) => file.name);
  const pasted = new File([ui.pastedListing.value], 'pasted.tev', { type: 'text/plain' });
  takeFiles([pasted, ...choice.files.filter((file) => tableNames.includes(file.name))]);
});
ui.downloadEdited.addEventListener('click', () => {
  if (shown?.result.edited) offerDownload(shown.result.edited, `${shown.name}-edited.syx`, 'application/octet-stream');
});
ui.downloadSetFile.addEventListener('click', () => {
  if (shown) offerDownload(ui.setFile.value, `${shown.name}-changes.txt`, 'text/plain');
});
// The chooser loads when the page is idle after a listing that can be
// edited, or at the first click on a value.
let chooser = null;
function loadChooser() {
  chooser ??= import('./value_chooser.js').then(({ ValueChooser }) => new ValueChooser({
    dialog: byId('chooser'),
    title: byId('chooser-title'),
    list: byId('choice-list'),
    entry: byId('choice-entry'),
    range: byId('choice-range'),
    links: byId('choice-links'),
    controller: byId('choice-controller'),
    slot: byId('choice-slot'),
    refusal: byId('choice-refusal'),
    set: byId('choice-set'),
    cancel: byId('choice-cancel'),
  }, (value, limit) => converter.choices(shown.result.counts.programConversions, value, limit), setValues));
  chooser.catch(() => { chooser = null; });
  return chooser;
}
function openChooser(span) {
  loadChooser().then((loaded) => loaded.open(span), (error) => {
    setStatus(`The chooser could not be loaded (${error.message ?? error}).`, true);
  });
}
ui.listing.addEventListener('click', (event) => {
  const span = event.target.closest?.('.value');
  if (span) openChooser(span);
});
ui.listing.addEventListener('keydown', (event) => {
  const span = event.target.closest?.('.value');
  if (!span || (event.key !== 'Enter' && event.key !== ' ')) return;
  event.preventDefault();
  openChooser(span);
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

// Ctrl+Z (Cmd+Z) undoes the last change, outside the text fields, which
// keep their own undo.
document.addEventListener('keydown', (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey || event.key.toLowerCase() !== 'z') return;
  if (event.target.closest?.('input, textarea, select, dialog') || edits.length === 0) return;
  event.preventDefault();
  changeEdits(edits.slice(0, -1));
});

// The device panel loads once opened (again after a failed load); what it
// receives is taken as a file chosen alone.
const deviceHooks = {
  load: (file) => takeFiles([file], file).then((isTaken) => {
    if (isTaken) restoreFileInput([file]);
  }),
  programToSend: () => shown && {
    file: chosen.files.find((file) => file.name === shown.dump),
    index: shown.place?.index ?? null,
    edited: shown.result.edited,
    editedBank: () => editBank(shown.dump),
  },
};
const devicePanel = byId('device');
let devicePanelLoads = 0;
let devicePanelLoading = null;
devicePanel.addEventListener('toggle', () => {
  if (!devicePanel.open || devicePanelLoading) return;
  const note = byId('device-note');
  note.textContent = 'Asking the browser for access to MIDI devices…';
  // A retry asks for the script afresh: the browser keeps a failed module.
  const url = devicePanelLoads++ ? `./device_panel.js?retry=${devicePanelLoads}` : './device_panel.js';
  devicePanelLoading = import(url).then((panel) => panel.startDevicePanel(deviceHooks), (error) => {
    devicePanelLoading = null;
    note.textContent = `The device panel did not load (${error.message}): close it and open it again to retry.`;
  });
});

// Once the page works, a service worker keeps its files, so that it works
// offline from then on: the routing picture and the device panel too.
if ('serviceWorker' in navigator) {
  converterReady.then(() => navigator.serviceWorker.register('./service_worker.js'))
    .catch((error) => console.info(`The page will not work offline: ${error.message ?? error}`));
}

converterReady.then(() => takeFiles(ui.files.files), (error) => {
  if (!(error instanceof Cancelled))
    setStatus(`The converter could not be loaded (${error.message ?? error}).`, true);
});
