// The converter, compiled to WebAssembly, behind two calls: convert a set of
// in-memory files with a command line, as tev would in a directory holding
// just those files, and cut a file of many programs into their messages.
import createTevModule from './tev.js';

const kProgramName = 'tev';
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Loads and starts the WebAssembly module.  Resolves to an object whose
// async convert(files, args) takes files as {name, bytes (Uint8Array),
// lastModified (ms since the epoch)} and the command-line arguments after the
// program name, and resolves to {status, output, errors}: the exit status and
// the bytes of standard output and standard error.  It rejects when a file
// cannot be staged.  Its async readBank(bytes) resolves to the program dump
// messages of a file as `tev --all` finds them: [{bytes, fileName}], each
// message byte for byte and the name `tev --split` gives its file.  After any
// failure the next call gets a fresh module.
export async function loadConverter() {
  let module = createTevModule();
  await module;
  const guarded = (call) => async (...args) => {
    try {
      return call(await module, ...args);
    } catch (error) {
      module = createTevModule();
      throw error;
    }
  };
  return { convert: guarded(convert), readBank: guarded(readBank) };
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
      output: copyOut(wasm, wasm._tev_listing_data(), wasm._tev_listing_size()),
      errors: copyOut(wasm, wasm._tev_error_data(), wasm._tev_error_size()),
    };
  } finally {
    for (const pointer of allocations) wasm._free(pointer);
  }
}

function readBank(wasm, bytes) {
  const data = wasm._malloc(bytes.length);
  try {
    wasm.HEAPU8.set(bytes, data);
    return Array.from({ length: wasm._tev_read_bank(data, bytes.length) }, (_, index) => ({
      bytes: copyOut(wasm, wasm._tev_bank_program_data(index), wasm._tev_bank_program_size(index)),
      fileName: readString(wasm, wasm._tev_bank_program_file_name(index)),
    }));
  } finally {
    wasm._free(data);
  }
}

function copyOut(wasm, pointer, size) {
  return wasm.HEAPU8.slice(pointer, pointer + size);
}

// A string that ends at its first zero byte.
function readString(wasm, pointer) {
  return decoder.decode(wasm.HEAPU8.subarray(pointer, wasm.HEAPU8.indexOf(0, pointer)));
}
