// The converter as the page sees it: a thread of its own
// (converter_worker.js) that holds the WebAssembly module and the files
// picked, behind calls that resolve to its answers.  The page stays
// responsive while it works, and cancel() stops whatever it is doing.

// Rejects the calls that cancel() stopped.
export class Cancelled extends Error {
  constructor() {
    super('stopped');
    this.name = 'Cancelled';
  }
}

export class Converter {
  #worker = null;
  #pending = new Map();
  #nextId = 0;
  // The files taken last, handed again to a thread started after cancel().
  #files = null;
  // The calls of work (all but ready()) not yet answered, and since when
  // (performance.now()) there have been any.
  #work = new Set();
  #busySince = null;

  // Resolves once the module has loaded; rejects when it cannot be.
  ready() {
    return this.#call({ type: 'ready' });
  }

  // Hands over the files (File objects).  Resolves to [{name, content}]:
  // "dump" (a program dump or bank), "linkTable", or "other", by what the
  // converter finds in each.
  take(files) {
    this.#files = files;
    return this.#call({ type: 'take', files });
  }

  // Starts loading the editor's module, which editing, a value's choices and
  // reading listings need, ahead of its first use.
  prepareEditor() {
    return this.#call({ type: 'prepareEditor' });
  }

  // Resolves to what take() would for `files`, without handing them over.
  describe(files) {
    return this.#call({ type: 'describe', files });
  }

  // Resolves to {bytes} of the bank `bytes` (a Uint8Array) with its program
  // `position` (from 1) edited by `assignments` as `tev --set --program`
  // edits it, with the taken link table `linkTable` (a name, or null); or
  // to {refusal} saying why not.
  editBank(bytes, position, assignments, linkTable) {
    return this.#call({ type: 'editBank', bytes, position, assignments, linkTable });
  }

  // Resolves to {count, contents}: how many programs the dump file holds as
  // `tev --all` cuts it, and for a bank its table of contents as
  // `tev --list` prints it ({header, entries, summary, count}, the lines of
  // at most the first 10,000 programs).
  open(dump) {
    return this.#call({ type: 'open', dump });
  }

  // Converts the dump file, or its bank's program `program` (from 0; null for
  // the file as it is), with its link table (a name, or null) and option
  // letters, edited by `assignments` (texts of `tev --set`; none: not
  // edited).  Resolves to {listing, json, routing, problems, holdsListing,
  // downloadName, editable, edited, changes, editRefusal, counts}: listing
  // {status, bytes, text, errors, pieces}, pieces the listing cut at the
  // values it shows ([{text, value, target}], value -1 between them, -2 the
  // program name, target "name"); editable whether `tev --set` would edit
  // the program; edited the edited file's bytes (null when not edited),
  // changes the listed texts the edit changed ([{target, old, new}], the
  // texts with their controller and slot markers), editRefusal why the
  // assignments were refused ("" when they were not); json
  // {status, bytes, errors}, routing {status, dot}; problems [{kind,
  // fileName, number, secondNumber}]; downloadName the --split name of a bank
  // program, else null; counts the module's calls so far.
  convert(request) {
    return this.#call({ type: 'convert', ...request });
  }

  // Makes a TEV listing into its dump as `tev --from-listing` does: the
  // text `text`, or (text null) the taken file `name`, with the taken link
  // table `linkTable` (a name, or null).  Resolves to {made, bytes,
  // messages}: made "dump" (bytes the dump's), "refused" or "none" (no
  // listing in the text), messages the command line's standard error.
  rebuild(name, text, linkTable) {
    return this.#call({ type: 'rebuild', name, text, linkTable });
  }

  // Resolves to {described, texts}: the valid texts of value `value` of the
  // conversion whose counts.programConversions is `conversion`, as the
  // program stands there, in a few words ("0.000 to 25.755 in steps of
  // 0.001", "Off, On") and, unless that is one run of numbers, at most
  // `limit` of them; rejects when another conversion came since.
  choices(conversion, value, limit) {
    return this.#call({ type: 'choices', conversion, value, limit });
  }

  // How long the converter has been busy (ms), or 0 when it waits.
  busyFor() {
    return this.#busySince === null ? 0 : performance.now() - this.#busySince;
  }

  // Stops the thread, and with it every call not yet answered; the next
  // call starts a new one.
  cancel() {
    if (!this.#worker) return;
    this.#worker.terminate();
    this.#worker = null;
    this.#settleAll((call) => call.reject(new Cancelled()));
  }

  #call(message) {
    if (!this.#worker) {
      this.#start();
      if (message.type !== 'take' && this.#files) this.#call({ type: 'take', files: this.#files }).catch(() => {});
    }
    const id = ++this.#nextId;
    if (message.type !== 'ready') {
      if (this.#work.size === 0) this.#busySince = performance.now();
      this.#work.add(id);
    }
    const answer = new Promise((resolve, reject) => this.#pending.set(id, { resolve, reject }));
    this.#worker.postMessage({ ...message, id });
    return answer;
  }

  #start() {
    this.#worker = new Worker(new URL('./converter_worker.js', import.meta.url), { type: 'module' });
    this.#worker.addEventListener('message', ({ data }) => {
      const call = this.#pending.get(data.id);
      if (!call) return;
      this.#pending.delete(data.id);
      this.#work.delete(data.id);
      if (this.#work.size === 0) this.#busySince = null;
      if ('error' in data) call.reject(new Error(data.error));
      else call.resolve(data.result);
    });
    // The thread's script or module did not load: every call fails, and the
    // next one tries afresh.
    this.#worker.addEventListener('error', (event) => {
      event.preventDefault();
      this.#worker?.terminate();
      this.#worker = null;
      const reason = new Error(event.message || 'the converter could not be loaded');
      this.#settleAll((call) => call.reject(reason));
    });
  }

  #settleAll(settle) {
    const calls = [...this.#pending.values()];
    this.#pending.clear();
    this.#work.clear();
    this.#busySince = null;
    for (const call of calls) settle(call);
  }
}
