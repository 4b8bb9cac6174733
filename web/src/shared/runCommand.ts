// The one road of a document command: busy message, the work, one toast,
// and the busy message cleared however the work ended.
import type { AppStore } from '../state/store';
import type { ToastType } from '../state/types';
import { errorText } from './errorText';

export interface CommandSpec<T> {
  busy: string;
  run: () => Promise<T>;
  /** The success toast; none when absent or when it answers null for the result. */
  success?: string | ((result: T) => string | null);
  /** How the success toast looks; "success" when absent (edits kept only in memory say "info"). */
  successType?: ToastType;
  /** Put before the error text in the failure toast. */
  failure: string;
}

/** Answers the work's result, or undefined when it failed (the failure is shown). */
export async function runCommand<T>(store: AppStore, spec: CommandSpec<T>): Promise<T | undefined> {
  store.getState().setBusy(spec.busy);
  try {
    const result = await spec.run();
    const success = typeof spec.success === 'function' ? spec.success(result) : spec.success;
    if (success) store.getState().showToast(success, spec.successType ?? 'success');
    return result;
  } catch (error) {
    store.getState().showToast(spec.failure + errorText(error), 'error');
    return undefined;
  } finally {
    store.getState().setBusy(null);
  }
}
