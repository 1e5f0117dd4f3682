// Changing a value where the listing shows it (listing_values.js makes the
// values and the program name focusable spans): the chooser offers the
// valid texts of the one clicked, or for a run of numbers a text
// field with the run in words, which the converter checks; beside them the
// controller that moves the value and the slot that holds it.  The chooser
// is a dialog without a backdrop: opened modal it would restyle the whole
// page, thousands of bank lines with it, at every click.  The page loads it
// when it is first wanted.
const kMaxListedChoices = 256;

// What the chooser's Tab moves through: its fields and buttons in sight.
const kFocusable = 'select, input, button, textarea, [tabindex]:not([tabindex="-1"])';
// The room kept between the chooser and the line being edited, and the
// screen's edge (px).
const kMargin = 6;

export class ValueChooser {
  #ui;
  #listChoices;
  #set;
  #span = null;
  #shown = null;

  // `listChoices(value, limit)` resolves to {described, texts} of a value;
  // `set([{target, text}])` resolves to "" when the changes were taken,
  // else to why they were not.
  constructor(ui, listChoices, set) {
    this.#ui = ui;
    this.#listChoices = listChoices;
    this.#set = set;
    ui.set.addEventListener('click', () => this.#choose());
    ui.cancel.addEventListener('click', () => this.#close());
    ui.dialog.addEventListener('keydown', (event) => {
      if (event.key === 'Tab') {
        this.#keepFocusIn(event);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        this.#close();
      } else if (event.key === 'Enter' && event.target.matches('select, input')) {
        event.preventDefault();
        this.#choose();
      }
    });
    ui.list.addEventListener('dblclick', () => this.#choose());
  }

  async open(span) {
    const ui = this.#ui;
    const target = span.dataset.target;
    this.#span = span;
    const isName = target === 'name';
    const shown = isName ? { text: span.textContent.trimEnd(), controller: '', slot: '' }
                         : { text: span.dataset.text, controller: span.dataset.controller,
                             slot: span.dataset.slot };
    let choices = { described: '', texts: [] };
    if (!isName) {
      try {
        choices = await this.#listChoices(Number(span.dataset.value), kMaxListedChoices + 1);
      } catch {
        return;
      }
    }
    if (this.#span !== span) return;
    this.#shown = { target, isName, ...shown };
    ui.title.textContent = isName ? 'Program name' : target;
    ui.refusal.hidden = true;
    const isListed = choices.texts.length > 0 && choices.texts.length <= kMaxListedChoices;
    ui.list.hidden = !isListed;
    ui.entry.hidden = isListed;
    ui.range.hidden = isListed;
    if (isListed) {
      ui.list.replaceChildren(...choices.texts.map((text) => new Option(text === '' ? '(blank)' : text, text)));
      const index = choices.texts.findIndex((text) => text.toLowerCase() === shown.text.toLowerCase());
      ui.list.selectedIndex = Math.max(index, 0);
    } else {
      ui.entry.value = shown.text;
      ui.range.textContent = isName ? 'At most 20 characters of plain ASCII, taken as written.'
        : `Valid: ${choices.described || 'see the listing'}; or raw:N for the raw value.`;
    }
    ui.links.hidden = isName;
    ui.controller.value = shown.controller;
    ui.slot.value = shown.slot || 'none';
    if (!ui.dialog.open) ui.dialog.show();
    this.#place(span);
    (isListed ? ui.list : ui.entry).focus();
  }

  // Tab and Shift+Tab go round the chooser's own fields while it is open.
  #keepFocusIn(event) {
    const fields = [...this.#ui.dialog.querySelectorAll(kFocusable)]
      .filter((field) => !field.disabled && field.getClientRects().length > 0);
    if (fields.length === 0) return;
    const at = fields.indexOf(document.activeElement);
    const next = event.shiftKey ? (at <= 0 ? fields.length - 1 : at - 1) : (at + 1) % fields.length;
    event.preventDefault();
    fields[next].focus();
  }

  // Puts the chooser above or below the line of `span`, on the side with
  // more room, no taller than that room: the value being edited stays in
  // sight.  When neither side has room for half the screen, the page
  // scrolls the line near the top first.
  #place(span) {
    const { dialog } = this.#ui;
    const height = window.innerHeight;
    let line = span.getBoundingClientRect();
    if (Math.max(line.top, height - line.bottom) < height / 2) {
      window.scrollBy(0, line.top - height / 8);
      line = span.getBoundingClientRect();
    }
    const isBelow = height - line.bottom >= line.top;
    const room = (isBelow ? height - line.bottom : line.top) - 2 * kMargin;
    dialog.style.maxHeight = `${Math.floor(room)}px`;
    dialog.style.top = isBelow ? `${Math.ceil(line.bottom + kMargin)}px` : 'auto';
    dialog.style.bottom = isBelow ? 'auto' : `${Math.ceil(height - line.top + kMargin)}px`;
  }

  #close() {
    this.#ui.dialog.close();
    if (this.#span?.isConnected) this.#span.focus();
    this.#span = null;
  }

  // The assignments the dialog's fields make, [{target, text}]: only what
  // differs from the value as listed.
  #readChanges() {
    const ui = this.#ui;
    const shown = this.#shown;
    const text = ui.list.hidden ? (shown.isName ? ui.entry.value : ui.entry.value.trim()) : ui.list.value;
    if (shown.isName) return [{ target: 'name', text }];
    const changes = [];
    if (text !== shown.text) changes.push({ target: shown.target, text, of: shown.target });
    // A controller typed otherwise than listed ("cc:7[0, 100]") but the
    // same changes nothing, and the page drops the change.
    const controller = ui.controller.value.trim();
    if (controller !== shown.controller)
      changes.push({ target: `${shown.target} cc`, text: controller || 'none', of: shown.target });
    const slot = ui.slot.value === 'none' ? '' : ui.slot.value;
    if (slot !== shown.slot) {
      if (shown.slot) changes.push({ target: shown.slot, text: 'none', of: shown.target });
      if (slot) changes.push({ target: slot, text: shown.target, of: shown.target });
    }
    return changes;
  }

  async #choose() {
    const ui = this.#ui;
    if (!this.#shown) return;
    const changes = this.#readChanges();
    if (changes.length === 0) {
      this.#close();
      return;
    }
    ui.set.disabled = true;
    try {
      const refusal = await this.#set(changes);
      if (refusal) {
        ui.refusal.textContent = refusal;
        ui.refusal.hidden = false;
      } else {
        const target = this.#shown.target;
        this.#ui.dialog.close();
        this.#span = null;
        document.querySelector(`#listing .value[data-target="${CSS.escape(target)}"]`)?.focus();
      }
    } finally {
      ui.set.disabled = false;
    }
  }
}
