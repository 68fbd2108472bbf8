/** Page-level actions of the request and session code, in one object so tests can observe them. */
export const page = {
  reload(): void {
    window.location.reload();
  },
};
