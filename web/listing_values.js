// The listing as the page shows it: text, and where the program may be
// changed, its values and program name as focusable spans that open the
// chooser (value_chooser.js, loaded when first wanted).

// Fills `listing` with the listing cut at its values ([{text, value,
// target}], value -1 between them); editable, each value and the name is a
// span that opens the chooser, marked "changed" when its target is in
// `changed`.
export function showListingValues(listing, pieces, editable, changed = new Set()) {
  listing.replaceChildren(...pieces.map((piece) => {
    if (piece.value === -1 || !editable) return piece.text;
    const span = document.createElement('span');
    span.className = changed.has(piece.target) ? 'value changed' : 'value';
    span.tabIndex = 0;
    span.setAttribute('role', 'button');
    span.dataset.value = String(piece.value);
    span.dataset.target = piece.target;
    // The program name has no controller or slot.
    const parts = piece.parts ?? { text: piece.text, controller: '', slot: '' };
    span.dataset.text = parts.text;
    span.dataset.controller = parts.controller;
    span.dataset.slot = parts.slot;
    span.title = `${piece.target}: change`;
    span.textContent = piece.text;
    return span;
  }));
}

