// What each file a user picked is for, told by its name as the converter
// would look it up: side files by extension or fixed name, link tables by
// their ".lnk" extension, and everything else a program dump.

const kSideFileExtensions = ['aut', 'txt', 'rig', 'use', 'atx'];
const kDefaultsFileNames = ['author.dat', 'rig.dat', 'tev.dat'];
const kLinkTableExtension = 'lnk';

export const Role = Object.freeze({
  dump: 'program dump',
  linkTable: 'link table',
  sideFile: 'side file',
});

// The name without its extension, as the converter finds a dump's side files.
export function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

function extension(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : '';
}

export function roleOf(name) {
  if (kDefaultsFileNames.includes(name.toLowerCase())) return Role.sideFile;
  const ext = extension(name);
  if (ext === kLinkTableExtension) return Role.linkTable;
  if (kSideFileExtensions.includes(ext)) return Role.sideFile;
  return Role.dump;
}

// The link table for `dump` among `files`: the one of the same base name, else
// the first one; undefined when there is none.
export function findLinkTable(files, dump) {
  const tables = files.filter((file) => roleOf(file.name) === Role.linkTable);
  return tables.find((file) => baseName(file.name) === baseName(dump.name)) ?? tables[0];
}
