// Every dialog the host can show, one line each. A dialog joins by adding its
// line here; the host, the frame and the run pattern are shared.
import type { HostedDialog } from './hostTypes';

export const HOSTED_DIALOGS: readonly HostedDialog[] = [];
