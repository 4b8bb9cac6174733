// The tools that write a new PDF from the active document: the save dialog
// offers a name, the command reads a file holding what the tab shows (its own
// file while the tab is exactly that file, else a working copy with the marks
// burned in), and the written file is then reloaded into the tab or opened.
import { pickSavePath, withWorkingPdf } from '../backend';
import type { WorkingPdfSource } from '../backend';
import type { AppStore } from '../state/store';
import type { DialogHostHandlers } from './hostTypes';
import { runFileTool } from './runFileTool';

export function pickPdfOutput(defaultName: string): Promise<string | null> {
  return pickSavePath(defaultName, 'PDF', ['pdf']);
}

export interface DocumentToolRun<T> {
  tab: WorkingPdfSource;
  defaultName: string;
  busy: string;
  command: (inputPath: string, outputPath: string) => Promise<T>;
  success: (result: T) => string;
  failure: string;
  onSuccess?: (result: T) => void;
  then?: 'open' | 'reload';
}

export function runDocumentTool<T>(
  store: AppStore,
  host: Pick<DialogHostHandlers, 'onOpenFilePath' | 'onReloadActive'>,
  run: DocumentToolRun<T>,
): Promise<boolean> {
  return runFileTool(store, host, {
    pickOutput: () => pickPdfOutput(run.defaultName),
    busy: run.busy,
    command: (output) => withWorkingPdf(run.tab, (input) => run.command(input, output)),
    success: run.success,
    failure: run.failure,
    onSuccess: run.onSuccess,
    then: run.then,
  });
}
