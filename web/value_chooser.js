// Changing a value where the listing shows it: the listing's values are
// focusable spans (text content only), and the chooser dialog offers the
// valid texts of the one clicked, or for a long range a text field, which the
// converter checks.
const kMaxListedChoices = 256;

// Fills `listing` with the listing cut at its values ([{text, value,
// target}], value -1 between them).
export function showListingValues(listing, pieces) {
  listing.replaceChildren(...pieces.map((piece) => {
    if (piece.value < 0) return piece.text;
    const span = document.createElement('span');
    span.className = 'value';
    span.tabIndex = 0;
    span.setAttribute('role', 'button');
    span.dataset.value = String(piece.value);
    span.dataset.target = piece.target;
    span.title = `${piece.target}: change`;
    span.textContent = piece.text;
    return span;
  }));
}

// The value as the listing shows it, without its controller and slot
// markers.
const shownText = (listed) => listed.replace(/ (cc:|fk\[).*$/, '').trim();

export class ValueChooser {
  #ui;
  #listChoices;
  #set;
  #target = null;

  // `listChoices(value, limit)` resolves to the valid texts of a value;
  // `set(target, text)` resolves to "" when the change was taken, else to
  // why it was not.
  constructor(ui, listing, listChoices, set) {
    this.#ui = ui;
    this.#listChoices = listChoices;
    this.#set = set;
    listing.addEventListener('click', (event) => {
      const span = event.target.closest?.('.value');
      if (span) this.open(span);
    });
    listing.addEventListener('keydown', (event) => {
      const span = event.target.closest?.('.value');
      if (!span || (event.key !== 'Enter' && event.key !== ' ')) return;
      event.preventDefault();
      this.open(span);
    });
    ui.set.addEventListener('click', () => this.#choose());
    ui.cancel.addEventListener('click', () => ui.dialog.close());
    for (const field of [ui.list, ui.entry]) {
      field.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        this.#choose();
      });
    }
    ui.list.addEventListener('dblclick', () => this.#choose());
  }

  async open(span) {
    const ui = this.#ui;
    const target = span.dataset.target;
    this.#target = target;
    const current = shownText(span.textContent);
    let choices;
    try {
      choices = await this.#listChoices(Number(span.dataset.value), kMaxListedChoices + 1);
    } catch {
      return;
    }
    if (this.#target !== target) return;
    ui.title.textContent = target;
    ui.refusal.hidden = true;
    const isListed = choices.length <= kMaxListedChoices;
    ui.list.hidden = !isListed;
    ui.entry.hidden = isListed;
    ui.range.hidden = isListed;
    if (isListed) {
      ui.list.replaceChildren(...choices.map((text) => new Option(text === '' ? '(blank)' : text, text)));
      const index = choices.findIndex((text) => text.toLowerCase() === current.toLowerCase());
      ui.list.selectedIndex = Math.max(index, 0);
    } else {
      ui.entry.value = current;
      ui.range.textContent = `Valid: ${choices[0]}, ${choices[1]}, … (more than ` +
        `${kMaxListedChoices}); or raw:N for the raw value.`;
    }
    if (!ui.dialog.open) ui.dialog.showModal();
    (isListed ? ui.list : ui.entry).focus();
  }

  async #choose() {
    const ui = this.#ui;
    const text = ui.list.hidden ? ui.entry.value.trim() : ui.list.value;
    ui.set.disabled = true;
    try {
      const refusal = await this.#set(this.#target, text);
      if (refusal) {
        ui.refusal.textContent = refusal;
        ui.refusal.hidden = false;
      } else {
        ui.dialog.close();
      }
    } finally {
      ui.set.disabled = false;
    }
  }
}
