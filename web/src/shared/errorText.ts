// The text a toast shows for anything a command threw: the bridge rejects
// with the back end's plain text, the page's own code throws Errors.

export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message || error.name;
  if (error === null || error === undefined) return 'Unknown error';
  if (typeof error === 'object') {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string') return message;
    try {
      return JSON.stringify(error);
    } catch {
      // a cycle: fall through to the plain conversion
    }
  }
  return String(error);
}

const UNWRITABLE_ENDINGS = ['(os error 13)', '(os error 1)', '(os error 30)'];

/**
 * Whether a save failed because the target cannot be written (permission
 * denied, operation not permitted, read-only file system, or a file another
 * program holds), so the user should pick another place.
 */
export function isUnwritableTarget(error: unknown): boolean {
  const text = errorText(error);
  return UNWRITABLE_ENDINGS.some((ending) => text.endsWith(ending)) || text.includes('being used');
}
