export interface RestoreResultLike {
  success: boolean;
  code: number;
  data?: unknown;
}

export interface RestoreDeps {
  getRefreshToken(): string | null | undefined;
  setRemoveRefreshToken(): void;
  refresh(body: { refreshToken: string }): Promise<RestoreResultLike>;
  setAuth(data: unknown): void;
}

/**
 * The window's session restore from the stored refresh token. `restoring` is true from creation so
 * the first paint already shows the loading picture.
 */
export class SessionRestore {
  restoring = $state(true);
  failed = $state(false);
  readonly #deps: RestoreDeps;

  constructor(deps: RestoreDeps) {
    this.#deps = deps;
  }

  async run(): Promise<void> {
    this.restoring = true;
    this.failed = false;
    const refreshToken = this.#deps.getRefreshToken();
    if (!refreshToken) {
      this.restoring = false;
      return;
    }
    const result = await this.#deps.refresh({ refreshToken });
    if (!result.success) {
      this.restoring = false;
      // 400/404: the back end does not know the token; forget it and go on signed out.
      if (result.code === 400 || result.code === 404) {
        this.#deps.setRemoveRefreshToken();
        return;
      }
      this.failed = true;
      return;
    }
    this.#deps.setAuth(result.data);
    this.restoring = false;
  }

  /** "Relogin": show the routes without a session, keeping the stored token for the next start. */
  relogin(): void {
    this.failed = false;
  }
}
