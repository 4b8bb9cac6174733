export { appStore, createAppStore, HISTORY_EFFECTS, TOAST_DURATION_MS, useAppStore } from './store';
export type { AppActions, AppFields, AppState, AppStore, AppStoreOptions } from './store';
export { HISTORY_LIMIT } from './history';
export { MAX_ZOOM, MIN_ZOOM, NEW_TAB_ZOOM, ZOOM_STEP } from './tabs';
export { marksByPage, remapAfterDelete, remapAfterInsert, remapForOrder } from './pageRemap';
export { TOOL_DEFAULT_COLORS } from './tools';
export * from './selectors';
export type * from './types';
