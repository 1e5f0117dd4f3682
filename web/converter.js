// The converter, compiled to WebAssembly, behind one call: convert a set of
// in-memory files with a command line, as tev would in a directory holding
// just those files.
import createTevModule from './tev.js';

const kProgramName = 'tev';
const encoder = new TextEncoder();

// Loads and starts the WebAssembly module.  Resolves to an object whose
// async convert(files, args) takes files as {name, bytes (Uint8Array),
// lastModified (ms since the epoch)} and the command-line arguments after the
// program name, and resolves to {status, listing, errors}: the exit status and
// the bytes of standard output and standard error.  It rejects when a file
// cannot be staged; after any failure the next conversion gets a fresh module.
export async function loadConverter() {
  let module = createTevModule();
  await module;
  return {
    async convert(files, args) {
      try {
        return convert(await module, files, args);
      } catch (error) {
        module = createTevModule();
        throw error;
      }
    },
  };
}

function convert(wasm, files, args) {
  const allocations = [];
  const copyIn = (bytes, terminate) => {
    const pointer = wasm._malloc(bytes.length + (terminate ? 1 : 0));
    allocations.push(pointer);
    // The heap view is fetched after each allocation: growing the memory
    // replaces it.
    wasm.HEAPU8.set(bytes, pointer);
    if (terminate) wasm.HEAPU8[pointer + bytes.length] = 0;
    return pointer;
  };
  try {
    for (const file of files) {
      const name = copyIn(encoder.encode(file.name), true);
      const data = copyIn(file.bytes, false);
      const modifiedSeconds = Math.floor(file.lastModified / 1000);
      if (!wasm._tev_stage_file(name, data, file.bytes.length, modifiedSeconds))
        throw new Error(`cannot take the file "${file.name}"`);
    }
    const argv = [kProgramName, ...args].map((arg) => copyIn(encoder.encode(arg), true));
    const argvPointer = wasm._malloc(argv.length * 4);
    allocations.push(argvPointer);
    wasm.HEAPU32.set(argv, argvPointer / 4);
    const status = wasm._tev_convert(argv.length, argvPointer);
    return {
      status,
      listing: copyOut(wasm, wasm._tev_listing_data(), wasm._tev_listing_size()),
      errors: copyOut(wasm, wasm._tev_error_data(), wasm._tev_error_size()),
    };
  } finally {
    for (const pointer of allocations) wasm._free(pointer);
  }
}

function copyOut(wasm, pointer, size) {
  return wasm.HEAPU8.slice(pointer, pointer + size);
}
