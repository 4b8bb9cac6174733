// The road every file-writing dialog takes: ask for the output, show a busy
// message, run the command, report it, close the dialog, then open or reload
// the written file (open tabs of the other files it wrote show them too). The
// busy message is cleared however it ends.
import { errorText } from '../shared/errorText';
import type { AppStore } from '../state/store';
import type { DialogHostHandlers } from './hostTypes';

export interface FileToolRun<T> {
  /** The save or folder picker; null (cancelled) ends the run without a word. */
  pickOutput: () => Promise<string | null>;
  busy: string;
  command: (output: string) => Promise<T>;
  success: (result: T) => string;
  /** Put before the rejection text in the failure toast. */
  failure: string;
  /** Runs after the success toast, before the dialog closes (a list emptied, say). */
  onSuccess?: (result: T) => void;
  /** What to do with the written file once the dialog is closed; `output` is that file. */
  then?: 'open' | 'reload';
  /** The PDFs written besides one opened or reloaded (the parts of a split). */
  written?: (result: T) => string[];
}

/** Answers true when the command succeeded and the follow-up step finished. */
export async function runFileTool<T>(
  store: AppStore,
  host: Pick<DialogHostHandlers, 'onOpenFilePath' | 'onReloadActive' | 'onFilesWritten'>,
  run: FileToolRun<T>,
): Promise<boolean> {
  // Outside the desktop window the picker itself fails: that too ends the run quietly.
  const output = await run.pickOutput().catch(() => null);
  if (output === null) return false;
  const state = store.getState();
  state.setBusy(run.busy);
  try {
    const result = await run.command(output);
    state.showToast(run.success(result), 'success');
    run.onSuccess?.(result);
    state.setActiveModal(null);
    if (run.written) await host.onFilesWritten?.(run.written(result));
    if (run.then === 'open') await host.onOpenFilePath(output);
    else if (run.then === 'reload') await host.onReloadActive(output);
    return true;
  } catch (error) {
    state.showToast(run.failure + errorText(error), 'error');
    return false;
  } finally {
    store.getState().setBusy(null);
  }
}
