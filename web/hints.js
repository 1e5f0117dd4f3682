// What the page says beside a listing about the problems of its program, in
// plain words and with what to do, from the problems as the converter
// found them ({kind, fileName, number, secondNumber, isPartOfPrevious}), by
// the names the JSON documents use; the listing itself stays what tev
// prints.

const kHints = {
  notADump: () =>
    'This file holds no QMX-7400 program dump: choose the .syx file that the device sent.',
  linkTableNotNamed: ({ number }) =>
    `This program is on user algorithm U${number}, whose modules and wiring only its link ` +
    `table holds: add the U${number} link table (the .lnk file saved with it) to the files.`,
  linkTableCannotBeOpened: ({ fileName }) => `The link table ${fileName} could not be read.`,
  linkTableNotValid: ({ fileName }) =>
    `${fileName} is not a link table: add the .lnk file saved with this program's user algorithm.`,
  linkTableCutShort: ({ fileName }) =>
    `The link table ${fileName} is cut short, without its end mark: save it from the device again.`,
  algorithmStructureUnknown: () =>
    'The layout of this program\'s modules cannot be determined (its algorithm is unknown, or ' +
    'its link table does not fit it), so they cannot be listed.',
  linkTableOfAnotherAlgorithm: ({ fileName, number, secondNumber }) =>
    `The link table ${fileName} seems to be another user algorithm's: the program holds ` +
    `${number} parameter values, the table's modules only ${secondNumber}.`,
  programDoesNotMatchAlgorithm: () =>
    'The dump holds fewer values than its algorithm\'s modules need, so the listing stops ' +
    'where they run out.',
  dumpCutShort: () =>
    'The dump is cut short: the values missing at its end are listed as 0.',
};

// One sentence per kind of problem, in the order met; a problem that is part
// of the one before it is said with that one.
export function describeProblems(problems) {
  const kinds = new Set();
  const sentences = [];
  for (const problem of problems) {
    if (kinds.has(problem.kind) || !(problem.kind in kHints)) continue;
    if (problem.isPartOfPrevious) continue;
    kinds.add(problem.kind);
    sentences.push(kHints[problem.kind](problem));
  }
  return sentences;
}
