export function socketRedirectScript(base: string, options?: { count?: boolean }): string;
