// A bank's table of contents as a list to choose a program from: the lines
// `tev --list` prints, each cut where the header line's columns start.  Each
// piece keeps the width of its column, so on a narrow screen the later
// columns (Quick Keys, Notes) wrap under the first ones alike in every line
// instead of running off the screen; the text of a line stays the line.
// The list follows the listbox pattern: the arrow keys, Page Up, Page Down,
// Home and End move the choice, as does a click.

const kColumnTitles = ['Program', 'Algorithm', 'Quick Keys', 'Notes'];
const kPageRows = 10;
const kRowsPerBatch = 1000;

// Where each column of `header` starts (the first at 0); [0] alone when the
// line is not the header of a table of contents.
function findColumnStarts(header) {
  const starts = [0];
  for (const title of kColumnTitles) {
    const at = header.indexOf(`  ${title}`, starts[starts.length - 1]);
    if (at < 0) return [0];
    starts.push(at + 2);
  }
  return starts;
}

// `line` as one piece per column, in `row`.
function fillRow(row, line, starts) {
  for (const [column, start] of starts.entries()) {
    const cell = document.createElement('span');
    cell.className = `column-${column}`;
    cell.textContent = line.slice(start, starts[column + 1]);
    row.append(cell);
  }
}

export class ContentsList {
  // `parts`: the elements of the header line, the list (role listbox) and the
  // summary line.  `onChoose(index)` runs when the choice changes.
  constructor({ header, list, summary }, onChoose) {
    this.header = header;
    this.list = list;
    this.summary = summary;
    this.onChoose = onChoose;
    this.entries = [];
    this.starts = [0];
    this.chosen = 0;
    this.showing = 0;
    list.addEventListener('keydown', (event) => this.#moveByKey(event));
    list.addEventListener('click', (event) => {
      const option = event.target.closest('[role="option"]');
      if (option) this.choose(Number(option.dataset.index));
    });
  }

  // Shows `contents` ({header, entries, summary}) with the first program
  // chosen.  The lines are made a batch at a time between the page's other
  // work, so that a long list never holds the page up.
  show({ header, entries, summary }) {
    this.starts = findColumnStarts(header);
    // Each column keeps its width (in characters) whatever a line holds there.
    for (const [column, start] of this.starts.entries()) {
      const width = column + 1 < this.starts.length ? `${this.starts[column + 1] - start}ch` : 'auto';
      this.list.parentElement.style.setProperty(`--column-${column}`, width);
    }
    this.header.replaceChildren();
    fillRow(this.header, header, this.starts);
    this.entries = entries;
    this.list.replaceChildren();
    this.summary.textContent = summary;
    this.list.parentElement.scrollTop = 0;
    this.chosen = 0;
    const showing = ++this.showing;
    const addBatch = () => {
      if (showing !== this.showing) return;
      this.#addRows(this.list.childElementCount + kRowsPerBatch);
      if (this.list.childElementCount < entries.length) setTimeout(addBatch, 0);
    };
    addBatch();
    this.#mark(0, false);
  }

  get count() {
    return this.entries.length;
  }

  // Adds the rows up to `end` (exclusive) that are not there yet.
  #addRows(end) {
    const rows = document.createDocumentFragment();
    for (let index = this.list.childElementCount; index < Math.min(end, this.entries.length); ++index) {
      const row = document.createElement('div');
      row.setAttribute('role', 'option');
      row.id = `${this.list.id}-${index}`;
      row.dataset.index = String(index);
      fillRow(row, this.entries[index], this.starts);
      rows.append(row);
    }
    this.list.append(rows);
  }

  // Chooses program `index` (from 0) and tells onChoose when it changed.
  choose(index) {
    const bounded = Math.max(0, Math.min(index, this.count - 1));
    if (bounded === this.chosen) return;
    this.#mark(bounded);
    this.onChoose(bounded);
  }

  #mark(index, scrolling = true) {
    this.#addRows(index + 1);
    this.list.children[this.chosen]?.removeAttribute('aria-selected');
    this.chosen = index;
    const option = this.list.children[index];
    if (!option) {
      this.list.removeAttribute('aria-activedescendant');
      return;
    }
    option.setAttribute('aria-selected', 'true');
    this.list.setAttribute('aria-activedescendant', option.id);
    if (scrolling) option.scrollIntoView({ block: 'nearest' });
  }

  #moveByKey(event) {
    const moves = {
      ArrowDown: this.chosen + 1,
      ArrowUp: this.chosen - 1,
      PageDown: this.chosen + kPageRows,
      PageUp: this.chosen - kPageRows,
      Home: 0,
      End: this.count - 1,
    };
    if (!(event.key in moves) || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    this.choose(moves[event.key]);
  }
}
