export { default as OrderList } from './OrderList.svelte';
export { default as OrderRow } from './OrderRow.svelte';
export { cancelOrders, withdrawOrders, sendWithdrawal, type CancelService, type WithdrawRequest } from './withdraw';
export { openOrderDetail, type OrderDetailRequest } from './openOrderDetail';
export { exportOrderDoneFile, type ExportOrderDoneDeps } from './exportOrderDone';
export { getOrderQueueDetail, type OrderQueuePlace } from './orderQueue';
export * from './orderList';
