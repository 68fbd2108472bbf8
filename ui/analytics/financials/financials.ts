import { apiRequest, REQUEST_FAILED, type ApiResult } from '../../session/api/apiRequest';
import { abbreviateNumber, formatNumber } from '../../shell/format/number';

export const GRANULARITIES = ['annually', 'quarterly'] as const;
export type Granularity = (typeof GRANULARITIES)[number];

export type StatementRecord = Record<string, unknown> & { label?: string };

/** One line of a statement: its label (a line break draws it on two lines), an extra class, the value of a record. */
export interface StatementColumn {
  label: string;
  class?: string;
  value: (record: StatementRecord) => string;
}

function statementRequest(kind: string) {
  return (signal: AbortSignal, code: string, granularity: Granularity): Promise<ApiResult<StatementRecord[]>> => {
    if (!code || /^\.+$/.test(code)) return Promise.resolve({ success: false, code: 400, message: REQUEST_FAILED, canceled: false });
    return apiRequest({ url: `/analytics/financial/${encodeURIComponent(code)}/${kind}`, queries: { granularity }, abortSignal: signal });
  };
}

/** The back end's published statements of a company, one record per period. */
export class FinancialService {
  static getIncomeStatement = statementRequest('income-statement');
  static getBalanceSheet = statementRequest('balance-sheet');
  static getCashFlow = statementRequest('cash-flow');
  static getMarketInfo = statementRequest('market-info');
  static getFinancialRatio = statementRequest('financial-ratio');
}

const finite = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

/** `abbreviateNumber`; 0 or no value is "-". */
export const amount = (v: unknown): string => (finite(v) ? abbreviateNumber(finite(v)) : '-');
/** Up to two decimals; 0 or no value is "-". */
export const number = (v: unknown): string => (finite(v) ? formatNumber(finite(v), 2) : '-');
const wholeText = (v: unknown): string => (finite(v) === undefined ? '-' : String(Math.trunc(finite(v)!)));
const haircut = (v: unknown): string => (finite(v) ? `${formatNumber(finite(v), 0)}%` : '-');
const asIs = (v: unknown): string => (typeof v === 'string' ? v : finite(v) !== undefined ? String(v) : '');

const TWO_LINES = 'h-12';
const YEAR: StatementColumn = { label: 'Year', value: (r) => asIs(r.label) };

function rows(format: (v: unknown) => string, table: [string, string][]): StatementColumn[] {
  return [YEAR, ...table.map(([label, field]) => ({ label, class: label.includes('\n') ? TWO_LINES : undefined, value: (r: StatementRecord) => format(r[field]) }))];
}

export const INCOME_STATEMENT_ROWS = rows(amount, [
  ['Total Sales', 'totalSales'],
  ['COGS', 'cogs'],
  ['Gross Profit', 'grossProfit'],
  ['Operating Cost', 'operatingCost'],
  ['General and Administrative Expenses', 'generalAndAdministrativeExpenses'],
  ['Operating Profit', 'operatingProfit'],
  ['Finance Income', 'financeIncome'],
  ['Finance Cost', 'financeCost'],
  ['Gain (Loss) on foreign exchange', 'gainLossOnForeignExchange'],
  ['Shares of Net Income (Loss)\nin Associates and Joint Venture', 'sharesOfNetIncomeLossInAssociatesAndJointVenture'],
  ['Other Income', 'otherIncome'],
  ['Other Expenses', 'otherExpenses'],
  ['EBT', 'ebt'],
  ['Tax', 'tax'],
  ['Net Income', 'netIncome'],
  ['Profit Attributable To:\nOwners of the Parent', 'profitAttributableToOwnersOfTheParent'],
  ['Profit Attributable To:\nNon-Controlling Interest', 'profitAttributableToNonControllingInterest'],
]);

export const BALANCE_SHEET_ROWS = rows(amount, [
  ['Current Asset', 'currentAsset'],
  ['Cash And Equivalent', 'cashAndEquivalent'],
  ['Account Receivables - Third Parties', 'accountReceivablesThirdParties'],
  ['Account Receivables - Related Parties', 'accountReceivablesRelatedParties'],
  ['Other Account Receivables - Third Parties', 'otherAccountReceivablesThirdParties'],
  ['Other Account Receivables - Related Parties', 'otherAccountReceivablesRelatedParties'],
  ['Inventories', 'inventories'],
  ['Advance Payment', 'advancePayment'],
  ['Prepaid Taxes', 'prepaidTaxes'],
  ['Other Current Asset', 'otherCurrentAsset'],
  ['Non Current Assets', 'nonCurrentAssets'],
  ['Other Non-Current Receivables', 'otherNonCurrentReceivables'],
  ['Investments In Associates And Joint Venture', 'investmentsInAssociatesAndJointVenture'],
  ['Deferred Tax Asset', 'deferredTaxAsset'],
  ['Goodwill', 'goodwill'],
  ['Fixed Asset', 'fixedAsset'],
  ['Other Non-Current Asset', 'otherNonCurrentAsset'],
  ['Total Asset', 'totalAsset'],
  ['Current Liabilities', 'currentLiabilities'],
  ['Short-Term Loans', 'shortTermLoans'],
  ['Account Payables - Third Parties', 'accountPayablesThirdParties'],
  ['Account Payables - Related Parties', 'accountPayablesRelatedParties'],
  ['Other Account Payables - Third Parties', 'otherAccountPayablesThirdParties'],
  ['Other Account Payables - Related Parties', 'otherAccountPayablesRelatedParties'],
  ['Current Advances From Customers - Third Parties', 'currentAdvancesFromCustomersThirdParties'],
  ['Current Advances From Customers - Related Parties', 'currentAdvancesFromCustomersRelatedParties'],
  ['Accruals', 'accruals'],
  ['Short-Term Post Employment Benefits Obligation', 'shortTermPostEmploymentBenefitsObligation'],
  ['Taxes Payables', 'taxesPayables'],
  ['Long Term Liabilities', 'longTermLiabilities'],
  ['Deferred Tax Liabilities', 'deferredTaxLiabilities'],
  ['Long-Term Loans - Net Of Current Maturities: Bank Loans', 'longTermLoansNetOfCurrentMaturitiesBankLoans'],
  ['Long-Term Post Employment Benefits Obligation', 'longTermPostEmploymentBenefitsObligation'],
  ['Other Long-Term Liabilities', 'otherLongTermLiabilities'],
  ['Total Liabilities', 'totalLiabilities'],
  ['Total Equity', 'totalEquity'],
  ['Share Capital', 'shareCapital'],
  ['Paid Up Capital', 'paidUpCapital'],
  ['Retained Earning: Appropriated', 'retainedEarningAppropriated'],
  ['Retained Earning: Unappropriated', 'retainedEarningUnappropriated'],
]);

export const CASH_FLOW_ROWS = rows(amount, [
  ['Cash Flow From Operating Activities', 'cashFlowFromOperatingActivities'],
  ['Cash Flow From Investing Activities', 'cashFlowFromInvestingActivities'],
  ['Cash Flow From Financing Activities', 'cashFlowFromFinancingActivities'],
  ['Net Increase In Cash And Cash', 'netIncreaseInCashAndCash'],
  ['Beginning Cash And Cash Equivalent', 'beginningCashAndCashEquivalent'],
  ['Ending Cash And Cash Equivalent', 'endingCashAndCashEquivalent'],
]);

export const FINANCIAL_RATIO_ROWS: StatementColumn[] = rows(number, [
  ['Earning Per Shares', 'earningPerShares'],
  ['Book Value Per Share', 'bookValuePerShare'],
  ['Enterprise Value', 'enterpriseValue'],
  ['EV/EBIT', 'evEbit'],
  ['EV/EBITDA', 'evEbitda'],
  ['EV/Revenue', 'evRevenue'],
  ['Cash Ratio (X)', 'cashRatio'],
  ['Current Ratio (X)', 'currentRatio'],
  ['Quick Ratio (X)', 'quickRatio'],
  ['Debt To Asset Ratio (X)', 'debtToAssetRatio'],
  ['Debt To Equity Ratio (X)', 'debtToEquityRatio'],
  ['Return On Asset (%)', 'returnOnAsset'],
  ['Return On Equity (%)', 'returnOnEquity'],
  ['Net Profit Margin (%)', 'netProfitMargin'],
  ['Operating Profit Margin (%)', 'operatingProfitMargin'],
  ['EBIT Margin (%)', 'ebitMargin'],
  ['Gross Profit Margin Percentage (%)', 'grossProfitMarginPercentage'],
  ['Total Asset Turnover (X)', 'totalAssetTurnover'],
]).map((c) => (c.label === 'Enterprise Value' ? { ...c, value: (r: StatementRecord) => amount(r.enterpriseValue) } : c));

export const MARKET_INFO_ROWS: StatementColumn[] = [
  YEAR,
  { label: '52W Highest Price', value: (r) => number(r.highest52Price) },
  { label: '52W Lowest Price', value: (r) => number(r.lowest52Price) },
  { label: 'Price to Earning Ratio (PER)', value: (r) => number(r.earningPerShares) },
  { label: 'Price to Book Value (PBV)', value: (r) => number(r.bookValuePerShare) },
  { label: 'Market Capitalization', value: (r) => amount(r.marketCapitalization) },
  { label: 'Market Capitalization Rank', value: (r) => wholeText(r.marketCapitalizationRank) },
  { label: 'Listed Shares', value: (r) => amount(r.listedShares) },
  { label: 'Haircut', value: (r) => haircut(r.haircut) },
];

export type FinancialsTabValue = 'market-info' | 'income-statement' | 'balance-sheet' | 'cash-flow' | 'financial-ratio';

export const FINANCIALS_TABS: { value: FinancialsTabValue; label: string }[] = [
  { value: 'market-info', label: 'Market Info' },
  { value: 'income-statement', label: 'Income Statement' },
  { value: 'balance-sheet', label: 'Balance Sheet' },
  { value: 'cash-flow', label: 'Cash Flow' },
  { value: 'financial-ratio', label: 'Financial Ratio' },
];

/** The period records of an answer; anything that is not a record is dropped. */
export const readRecords = (data: unknown): StatementRecord[] =>
  Array.isArray(data) ? (data.filter((r) => r && typeof r === 'object' && !Array.isArray(r)) as StatementRecord[]) : [];

/** A cell's text: "-" (drawn in the accent colour) when the value is empty. */
export const cellText = (column: StatementColumn, record: StatementRecord): string => column.value(record) || '-';
