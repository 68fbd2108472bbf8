export const UserRole = {
  USER: 1,
  USER_FAST_TRADE: 2,
  USER_FAST_TRADE_VIP: 3,
  USER_INTERNAL: 4,
} as const;
export type UserRole = (typeof UserRole)[keyof typeof UserRole];

/** The signed-in user, kept as received at sign-in. */
export interface User {
  role: UserRole;
  /** "research" marks a research user. */
  privilege: string[];
  accountNumber: string;
  name: string;
  username: string;
  email: string;
  profilePic: string;
  /** Fraction added to buy values. */
  buyFee: number;
  /** Fraction taken from sell values. */
  sellFee: number;
  syariah: boolean;
}

export interface WorkingDayInfo {
  /** Truthy when today is a trading day. */
  today: unknown;
  /** The previous trading day's date. */
  prev: string;
}

export interface TokenPair {
  accessToken: string;
  /** Lifetime in seconds from now. */
  accessExpired: number;
  /** An empty text means: keep the stored one. */
  refreshToken: string;
  /** Lifetime in seconds from now. */
  refreshExpired: number;
}

export interface AuthResult {
  user: User;
  workingDayInfo: WorkingDayInfo;
  token: TokenPair;
}

export interface TradeAuthResult {
  token: TokenPair;
}

export interface BankAccount {
  name: string;
  logo: string;
  acctNum: string;
  ownerName: string;
}

export interface UserDetail {
  username: string;
  accountNumber: string;
  sid: string;
  sre: string;
  email: string;
  phone: string;
  transferFee: number;
  rdn: BankAccount;
  personal: BankAccount;
  depositMethods: unknown[];
}

export interface ForgotPasswordResult {
  email: string;
  token: string;
}

export interface BondToken {
  url: string;
  token: string;
}

export interface LoginRequest {
  username: string;
  /** Encrypted by `encryptPassword`, Base64 text. */
  password: string;
}

export interface ChangePasswordRequest {
  username: string;
  password: string;
  newPassword: string;
}

export interface ForgotPasswordRequest {
  username: string;
  channel: string;
  token: string;
}

export interface ResetPasswordRequest {
  isPin: boolean;
  otp: string;
  password: string;
  token: string;
}
